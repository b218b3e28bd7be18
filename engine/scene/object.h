#pragma once
// Base of everything the game can hold a reference to, and Ref<T>, the weak handle to it.
//
// Every Object owns a slot in one handle table. A Ref stores the slot index and the slot's
// generation; destroying the object bumps the generation, so every Ref to it reads as null
// from then on. Slot index starts at one so that zero can represent null.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleIndex() const { return m_handleIndex; }
    uint32_t handleGeneration() const { return m_handleGeneration; }

private:
    uint32_t m_handleIndex;
    uint32_t m_handleGeneration;
};

namespace detail {
Object* resolveHandle(uint32_t index, uint32_t generation);
size_t liveHandleCount();
} // namespace detail

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return m_index ? static_cast<T*>(detail::resolveHandle(m_index, m_generation)) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset(T* target = nullptr) {
        m_index = target ? target->handleIndex() : 0;
        m_generation = target ? target->handleGeneration() : 0;
    }
    // Same target; two null refs compare equal even if they once pointed at different objects.
    template <class U> bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

} // namespace eng
