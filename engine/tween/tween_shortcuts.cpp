// Tweens of engine objects. Each one targets the object it animates, so its accessor may hold a raw
// pointer into it: the service stops the tween before that object goes.
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_service.h"

namespace eng {

using detail::Accessor;
using detail::ValueKind;

namespace {
// Writes v into the caller's array and returns that same array, so packing can sit inside an
// argument list. The pointer is good only while out lives. A float fills one slot, and the other
// three keep what they held.
template <class T> const float* packed(T v, float (&out)[4]) {
    detail::TweenValue<T>::pack(v, out);
    return out;
}
} // namespace

// A lambda called on the spot, so buf can be declared inside what is used as one expression. buf
// starts zeroed because narrow types leave slots unwritten, and it dies on return, so createValue
// must take the end values during the call. The preprocessor protects commas only inside
// parentheses: a capture list such as [a, b] in getter or setter would split into extra macro
// arguments. kind is separate from T because Euler angles travel as a plain Vec3.
#define TB_BOUND(kind, T, target, getter, setter, end, duration)                                             \
    [&] {                                                                                                    \
        float buf[4] = {};                                                                                   \
        return createValue(kind, target, Accessor::make<T>(getter, setter), packed<T>(end, buf), duration,   \
                           true);                                                                            \
    }()

// Getter and setter each capture one pointer by value, 16 of the Accessor's 32 bytes on a 64-bit
// build. Both must use the same space, or the start value read would not match the values written.
Tween TweenService::move(Transform& t, Vec3 to, float duration) {
    Transform* p = &t;
    return TB_BOUND(
        ValueKind::Vec3, Vec3, p->object(), [p] { return p->position(); }, [p](Vec3 v) { p->setPosition(v); },
        to, duration);
}

// Same shape as move, but the end value is taken and written in local space.
Tween TweenService::moveLocal(Transform& t, Vec3 to, float duration) {
    Transform* p = &t;
    return TB_BOUND(
        ValueKind::Vec3, Vec3, p->object(), [p] { return p->localPosition(); },
        [p](Vec3 v) { p->setLocalPosition(v); }, to, duration);
}

// One axis of a vector property: the other two keep whatever they are at each step.
#define TB_AXIS(name, axis, get, set)                                                                        \
    Tween TweenService::name(Transform& t, float to, float duration) {                                       \
        Transform* p = &t;                                                                                   \
        return TB_BOUND(                                                                                     \
            ValueKind::Float, float, p->object(), [p] { return p->get()[axis]; },                            \
            [p](float v) {                                                                                   \
                Vec3 cur = p->get();                                                                         \
                cur[axis] = v;                                                                               \
                p->set(cur);                                                                                 \
            },                                                                                               \
            to, duration);                                                                                   \
    }
// The number is the component index: 0 is x, 1 is y, 2 is z. The setter reads the vector afresh at
// each step, so with a position of (1, 2, 3) a moveY value of 5 writes (1, 5, 3). Tweens of
// different axes can therefore run together on one transform, while a whole-vector tween running
// beside them overwrites all three components.
TB_AXIS(moveX, 0, position, setPosition)
TB_AXIS(moveY, 1, position, setPosition)
TB_AXIS(moveZ, 2, position, setPosition)
TB_AXIS(moveLocalX, 0, localPosition, setLocalPosition)
TB_AXIS(moveLocalY, 1, localPosition, setLocalPosition)
TB_AXIS(moveLocalZ, 2, localPosition, setLocalPosition)
TB_AXIS(scaleX, 0, localScale, setLocalScale)
TB_AXIS(scaleY, 1, localScale, setLocalScale)
TB_AXIS(scaleZ, 2, localScale, setLocalScale)
#undef TB_AXIS

Tween TweenService::scale(Transform& t, Vec3 to, float duration) {
    Transform* p = &t;
    return TB_BOUND(
        ValueKind::Vec3, Vec3, p->object(), [p] { return p->localScale(); },
        [p](Vec3 v) { p->setLocalScale(v); }, to, duration);
}

// All three axes get the same end value, so a scale of (1, 2, 1) tweened to 3 ends at (3, 3, 3)
// and loses its proportions. With setRelative the number is added, not multiplied: 0.5 gives (1.5,
// 2.5, 1.5).
Tween TweenService::scale(Transform& t, float uniform, float duration) {
    return scale(t, Vec3(uniform, uniform, uniform), duration);
}

// A quaternion holds an orientation, not a number of turns: 370 degrees about an axis ends like
// 10. Full turns need the Euler overload with setRelative.
Tween TweenService::rotate(Transform& t, Quat to, float duration) {
    Transform* p = &t;
    return TB_BOUND(
        ValueKind::Quat, Quat, p->object(), [p] { return p->rotation(); }, [p](Quat q) { p->setRotation(q); },
        to, duration);
}

Tween TweenService::rotateLocal(Transform& t, Quat to, float duration) {
    Transform* p = &t;
    return TB_BOUND(
        ValueKind::Quat, Quat, p->object(), [p] { return p->localRotation(); },
        [p](Quat q) { p->setLocalRotation(q); }, to, duration);
}

// The values are packed as a Vec3, and only the Euler kind marks them as angles. With
// ValueKind::Vec3, going from 350 to 10 would run back through 340 degrees instead of 20 forward.
Tween TweenService::rotate(Transform& t, Vec3 eulerTo, float duration) {
    Transform* p = &t;
    return TB_BOUND(
        ValueKind::Euler, Vec3, p->object(), [p] { return p->eulerAngles(); },
        [p](Vec3 e) { p->setEulerAngles(e); }, eulerTo, duration);
}

Tween TweenService::rotateLocal(Transform& t, Vec3 eulerTo, float duration) {
    Transform* p = &t;
    return TB_BOUND(
        ValueKind::Euler, Vec3, p->object(), [p] { return p->localEulerAngles(); },
        [p](Vec3 e) { p->setLocalEulerAngles(e); }, eulerTo, duration);
}

#undef TB_BOUND

// The setter writes the whole local position, so a moveLocal on the same transform competes with
// the shake, and whichever is stepped later in the frame wins.
Tween TweenService::shakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                                  bool fadeOut, Axis ignore) {
    Transform* p = &t;
    return createShake(
        ValueKind::Shake, p->object(),
        Accessor::make<Vec3>([p] { return p->localPosition(); }, [p](Vec3 v) { p->setLocalPosition(v); }),
        duration, strength, vibrato, randomness, fadeOut, ignore, true);
}

// Only the Vec3 overload has a default strength, so a call that leaves strength out goes there and
// not here.
Tween TweenService::shakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                                  bool fadeOut, Axis ignore) {
    return shakePosition(t, duration, Vec3(strength, strength, strength), vibrato, randomness, fadeOut,
                         ignore);
}

// Strength is a Vec3 of degrees while the accessor carries a quaternion. The kind and the
// accessor's value type have to change together.
Tween TweenService::shakeRotation(Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                                  bool fadeOut, Axis ignore) {
    Transform* p = &t;
    return createShake(
        ValueKind::ShakeRotation, p->object(),
        Accessor::make<Quat>([p] { return p->localRotation(); }, [p](Quat q) { p->setLocalRotation(q); }),
        duration, strength, vibrato, randomness, fadeOut, ignore, true);
}

Tween TweenService::shakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness,
                                  bool fadeOut, Axis ignore) {
    return shakeRotation(t, duration, Vec3(strength, strength, strength), vibrato, randomness, fadeOut,
                         ignore);
}

// Uses the same kind as shakePosition, so strength is in scale units and not a fraction of the
// current scale.
Tween TweenService::shakeScale(Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                               bool fadeOut, Axis ignore) {
    Transform* p = &t;
    return createShake(
        ValueKind::Shake, p->object(),
        Accessor::make<Vec3>([p] { return p->localScale(); }, [p](Vec3 v) { p->setLocalScale(v); }), duration,
        strength, vibrato, randomness, fadeOut, ignore, true);
}

Tween TweenService::shakeScale(Transform& t, float duration, float strength, int vibrato, float randomness,
                               bool fadeOut, Axis ignore) {
    return shakeScale(t, duration, Vec3(strength, strength, strength), vibrato, randomness, fadeOut, ignore);
}

Tween TweenService::movePath(Transform& t, std::span<const Vec3> points, float duration, bool local) {
    Transform* p = &t;
    // The two lambda pairs have different types, so each branch builds its own Accessor. The
    // points are passed on unconverted and must already be in the chosen space.
    if (local)
        return createPath(
            p->object(),
            Accessor::make<Vec3>([p] { return p->localPosition(); }, [p](Vec3 v) { p->setLocalPosition(v); }),
            points, duration, true);
    return createPath(p->object(),
                      Accessor::make<Vec3>([p] { return p->position(); }, [p](Vec3 v) { p->setPosition(v); }),
                      points, duration, true);
}

// The camera itself is the target, since the accessor points straight at its field.
Tween TweenService::fieldOfView(Camera& camera, float to, float duration) {
    Camera* c = &camera;
    float end[4] = {to};
    return createValue(
        ValueKind::Float, c,
        Accessor::make<float>([c] { return c->fieldOfView; }, [c](float v) { c->fieldOfView = v; }), end,
        duration, true);
}

// The material is looked up through the renderer on every read and write, not held by pointer. The
// name is interned so that the lambdas hold a pointer instead of the caller's view, which may be
// gone by the first update. Two pointers in each lambda make 32 bytes on a 64-bit build, exactly
// Accessor::kCapacity, so one more capture would not compile.
Tween TweenService::materialColor(Renderer& renderer, std::string_view property, Color to, float duration) {
    Renderer* r = &renderer;
    const std::string* name = &internString(property);
    // Needs no zeroing: a Color fills all four slots.
    float end[4];
    detail::TweenValue<Color>::pack(to, end);
    return createValue(ValueKind::Vec4, r,
                       Accessor::make<Color>([r, name] { return r->material().getColor(*name); },
                                             [r, name](Color c) { r->material().setColor(*name, c); }),
                       end, duration, true);
}

// The material pointer is fixed here, so giving the owner another material later does not redirect
// the tween.
Tween TweenService::materialColor(Material& material, const Object* owner, std::string_view property,
                                  Color to, float duration) {
    Material* m = &material;
    const std::string* name = &internString(property);
    float end[4];
    detail::TweenValue<Color>::pack(to, end);
    // Without an owner nothing ties the tween to the material's lifetime: the caller must keep the
    // material alive until the tween is gone.
    return createValue(ValueKind::Vec4, owner,
                       Accessor::make<Color>([m, name] { return m->getColor(*name); },
                                             [m, name](Color c) { m->setColor(*name, c); }),
                       end, duration, owner != nullptr);
}

const char* easeName(Ease e) {
    static constexpr const char* kNames[] = {
        "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
        "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
        "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
        "InBounce",  "OutBounce",  "InOutBounce"};
    // Checks the count only. The names must also stand in the order of the Ease values, and a
    // swapped pair would still compile.
    static_assert(std::size(kNames) == size_t(Ease::Count));
    // Ease::Count and any value beyond it give nullptr, so callers must test the result before
    // using it as a string.
    return size_t(e) < std::size(kNames) ? kNames[size_t(e)] : nullptr;
}

} // namespace eng
