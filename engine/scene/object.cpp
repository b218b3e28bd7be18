#include "engine/scene/object.h"
#include "engine/core/slot_pool.h"
#include <vector>

namespace eng {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// One slot per id; the slots stay in one array for the lookups of Ref::get().
struct HandleTable {
    std::vector<Slot> slots = std::vector<Slot>(1); // slot 0 is null
    IdPool ids;
};
HandleTable& table() {
    static HandleTable t;
    return t;
}
} // namespace

Object::Object() {
    HandleTable& t = table();
    uint32_t index = t.ids.alloc();
    if (index == t.slots.size()) t.slots.emplace_back();
    t.slots[index].object = this;
    m_handleIndex = index;
    m_handleGeneration = t.slots[index].generation;
}

Object::~Object() {
    HandleTable& t = table();
    Slot& s = t.slots[m_handleIndex];
    s.object = nullptr;
    ++s.generation;
    t.ids.release(m_handleIndex);
}

namespace detail {
Object* resolveHandle(uint32_t index, uint32_t generation) {
    HandleTable& t = table();
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.object : nullptr;
}
size_t liveHandleCount() { return table().ids.liveCount(); }
} // namespace detail
} // namespace eng
