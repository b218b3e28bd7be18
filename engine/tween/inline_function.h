#pragma once
// A callable stored inside a fixed buffer: it never allocates. A lambda whose captures do not fit
// `Capacity` bytes fails to compile at the call site; capture `this`, pointers, Refs and small values
// (a std::function capture fits 48 bytes but may itself allocate when it is built).
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

template <class Sig, size_t Capacity> class InlineFunction;

template <class R, class... A, size_t Capacity> class InlineFunction<R(A...), Capacity> {
public:
    static constexpr size_t kCapacity = Capacity;

    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}
    template <class F, class D = std::decay_t<F>>
    requires(!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, A...>) InlineFunction(F&& f) {
        emplace(std::forward<F>(f));
    }
    InlineFunction(InlineFunction&& o) noexcept { takeFrom(o); }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        if (this != &o) {
            reset();
            takeFrom(o);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { reset(); }

    template <class F> void emplace(F&& f) {
        using D = std::decay_t<F>;
        static_assert(
            sizeof(D) <= Capacity,
            "callable too large for its inline buffer: capture a pointer or a Ref instead of objects");
        static_assert(alignof(D) <= alignof(std::max_align_t), "callable over-aligned for its inline buffer");
        static_assert(std::is_nothrow_move_constructible_v<D>, "callable must be nothrow movable");
        reset();
        ::new (static_cast<void*>(m_buf)) D(std::forward<F>(f));
        m_ops = &kOps<D>;
    }

    explicit operator bool() const { return m_ops != nullptr; }
    R operator()(A... a) const {
        return m_ops->invoke(const_cast<unsigned char*>(m_buf), std::forward<A>(a)...);
    }

    void reset() {
        if (!m_ops) return;
        if (m_ops->destroy) m_ops->destroy(m_buf);
        m_ops = nullptr;
    }

private:
    struct Ops {
        R (*invoke)(void*, A...);
        void (*move)(void* dst, void* src); // move-constructs into dst and destroys src
        void (*destroy)(void*);             // null when trivially destructible
    };
    template <class D>
    static constexpr Ops kOps = {
        [](void* p, A... a) -> R { return (*static_cast<D*>(p))(std::forward<A>(a)...); },
        [](void* dst, void* src) {
            ::new (dst) D(std::move(*static_cast<D*>(src)));
            static_cast<D*>(src)->~D();
        },
        std::is_trivially_destructible_v<D> ? nullptr : +[](void* p) { static_cast<D*>(p)->~D(); }};

    void takeFrom(InlineFunction& o) {
        if (!o.m_ops) return;
        o.m_ops->move(m_buf, o.m_buf);
        m_ops = o.m_ops;
        o.m_ops = nullptr;
    }

    alignas(std::max_align_t) unsigned char m_buf[Capacity];
    const Ops* m_ops = nullptr;
};

} // namespace eng
