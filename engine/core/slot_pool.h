#pragma once
// Slot ids and the storage they address.
//
// An IdPool hands out ids from 1 (0 stands for null). A released id is the next one handed out
// again; otherwise ids count up, so slots taken together sit together.
//
// A SlotPool keeps one slot of each of its types per id, in chunks that never move: a slot stays
// put while more are taken (a running callback may take more). Slots keep their contents when
// released; the owner resets what it reuses.
#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

namespace eng {

class IdPool {
public:
    uint32_t alloc() {
        if (m_free.empty()) return m_next++;
        uint32_t id = m_free.back();
        m_free.pop_back();
        return id;
    }
    void release(uint32_t id) { m_free.push_back(id); }
    // Room to release this many ids without allocating.
    void reserve(size_t ids) { m_free.reserve(ids); }
    size_t liveCount() const { return m_next - 1 - m_free.size(); }

private:
    std::vector<uint32_t> m_free;
    uint32_t m_next = 1;
};

template <class... Ts> class SlotPool {
public:
    static constexpr uint32_t kShift = 8, kChunk = 1u << kShift, kMask = kChunk - 1;

    template <class T> T& get(uint32_t id) {
        return std::get<std::array<T, kChunk>>(m_chunks[id >> kShift]->slots)[id & kMask];
    }
    // The slot of the first type.
    auto& operator[](uint32_t id) { return get<std::tuple_element_t<0, std::tuple<Ts...>>>(id); }
    // Ids below this have storage.
    uint32_t end() const { return uint32_t(m_chunks.size()) * kChunk; }
    // Ids that can be handed out before the next chunk (id 0 never is).
    size_t capacity() const { return m_chunks.empty() ? 0 : end() - 1; }
    uint32_t alloc() {
        uint32_t id = m_ids.alloc();
        while (id >= end())
            grow();
        return id;
    }
    void release(uint32_t id) { m_ids.release(id); }
    void reserve(size_t slots) {
        while (capacity() < slots)
            grow();
    }

private:
    struct Chunk {
        std::tuple<std::array<Ts, kChunk>...> slots;
    };
    void grow() {
        m_chunks.push_back(std::make_unique<Chunk>());
        m_ids.reserve(end()); // releases never allocate
    }
    std::vector<std::unique_ptr<Chunk>> m_chunks;
    IdPool m_ids;
};

} // namespace eng
