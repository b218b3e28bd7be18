#pragma once
// The collider pairs touching after the last step, found by their two serials. The step looks up
// each of its touches here: a hash and a probe or two, where sorting every touch to diff it against
// a sorted list cost several times more. Records are packed (a record leaves by swapping the last
// one into its place); the slots are an open-addressing table with linear probing.
#include "engine/physics/collider.h"
#include "engine/scene/object.h"
#include <algorithm>
#include <cstdint>
#include <vector>

namespace eng::phys {

struct PairRecord {
    uint64_t lo = 0, hi = 0; // the colliders' serials, lower first
    Ref<Collider> a, b;      // a has the lower serial
    bool trigger = false;
    uint64_t seen = 0; // the last step that found the pair touching
};

class PairTable {
public:
    PairRecord* find(uint64_t lo, uint64_t hi) {
        if (m_slots.empty()) return nullptr;
        for (size_t s = home(lo, hi);; s = next(s)) {
            uint32_t i = m_slots[s];
            if (!i) return nullptr;
            PairRecord& r = m_records[i - 1];
            if (r.lo == lo && r.hi == hi) return &r;
        }
    }
    // The pair must not be in the table.
    PairRecord& insert(PairRecord r) {
        if (2 * (m_records.size() + 1) > m_slots.size()) rehash(std::max<size_t>(64, 4 * (m_records.size() + 1)));
        m_records.push_back(std::move(r));
        place(m_records.size() - 1);
        return m_records.back();
    }
    // Removes records()[i]; the last record takes its index.
    void erase(size_t i) {
        unslot(slotOf(i));
        size_t last = m_records.size() - 1;
        if (i != last) {
            m_slots[slotOf(last)] = uint32_t(i + 1);
            m_records[i] = std::move(m_records[last]);
        }
        m_records.pop_back();
    }
    const std::vector<PairRecord>& records() const { return m_records; }
    size_t size() const { return m_records.size(); }

private:
    size_t home(uint64_t lo, uint64_t hi) const {
        uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ hi * 0xC2B2AE3D27D4EB4Full;
        return size_t(h ^ (h >> 29)) & (m_slots.size() - 1);
    }
    size_t next(size_t s) const { return (s + 1) & (m_slots.size() - 1); }
    size_t slotOf(size_t i) const {
        const PairRecord& r = m_records[i];
        size_t s = home(r.lo, r.hi);
        while (m_slots[s] != i + 1)
            s = next(s);
        return s;
    }
    void place(size_t i) {
        size_t s = home(m_records[i].lo, m_records[i].hi);
        while (m_slots[s])
            s = next(s);
        m_slots[s] = uint32_t(i + 1);
    }
    // Empties slot `hole`, moving back the later entries of its run that probing would no longer reach.
    void unslot(size_t hole) {
        m_slots[hole] = 0;
        for (size_t s = next(hole); m_slots[s]; s = next(s)) {
            const PairRecord& r = m_records[m_slots[s] - 1];
            size_t h = home(r.lo, r.hi);
            // The entry stays if its home lies cyclically within (hole, s].
            bool stays = hole < s ? (h > hole && h <= s) : (h > hole || h <= s);
            if (stays) continue;
            m_slots[hole] = m_slots[s];
            m_slots[s] = 0;
            hole = s;
        }
    }
    void rehash(size_t slots) {
        size_t n = 1;
        while (n < slots)
            n *= 2;
        m_slots.assign(n, 0);
        for (size_t i = 0; i < m_records.size(); ++i)
            place(i);
    }

    std::vector<PairRecord> m_records;
    std::vector<uint32_t> m_slots; // record index + 1; 0: empty
};

} // namespace eng::phys
