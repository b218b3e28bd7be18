#include "engine/scene/object.h"
#include <vector>

namespace eng {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};
struct HandleTable {
    std::vector<Slot> slots = std::vector<Slot>(1); // slot 0 is null
    uint32_t freeHead = 0;
    size_t live = 0;
};
HandleTable& table() {
    static HandleTable t;
    return t;
}
} // namespace

Object::Object() {
    HandleTable& t = table();
    uint32_t index = t.freeHead;
    if (index) {
        t.freeHead = t.slots[index].nextFree;
    } else {
        index = uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    m_handleIndex = index;
    m_handleGeneration = t.slots[index].generation;
    ++t.live;
}

Object::~Object() {
    HandleTable& t = table();
    Slot& s = t.slots[m_handleIndex];
    s.object = nullptr;
    ++s.generation;
    s.nextFree = t.freeHead;
    t.freeHead = m_handleIndex;
    --t.live;
}

namespace detail {
Object* resolveHandle(uint32_t index, uint32_t generation) {
    HandleTable& t = table();
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.object : nullptr;
}
size_t liveHandleCount() { return table().live; }
} // namespace detail
} // namespace eng
