/*
 * Runs the stick as a press, hold and release sequence, one branch of update() per frame. The
 * on-screen positions of base and knob are themselves the state: speedCoef() measures the push
 * from them, while direction is stored separately and carries no strength.
 */
#include "game/characters/joystick.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include <cmath>

namespace tb {

using eng::Vec2;
using eng::Vec3;

ENG_COMPONENT(Joystick, 0);

void Joystick::reflect(eng::ComponentReflector& r) {
    r.field("center", &Joystick::center)
        .field("knob", &Joystick::knob)
        .field("range", &Joystick::range)
        .field("fixedJoystick", &Joystick::fixedJoystick);
}

namespace {

Vec2 screenPos(const eng::RectTransform& rt) {
    Vec3 p = rt.transform().position();
    return Vec2(p.x, p.y);
}

void setScreenPos(eng::RectTransform& rt, Vec2 p) {
    Vec3 cur = rt.transform().position();
    rt.transform().setPosition(Vec3(p.x, p.y, cur.z));
}

} // namespace

void Joystick::start() { ShowHide(false); }

void Joystick::ShowHide(bool show) {
    if (center) center->object()->setActive(show);
    if (knob) knob->object()->setActive(show);
}

void Joystick::reset() {
    direction = Vec2();
    // Putting the knob back on the base makes speedCoef() return 0 after release, even though both
    // are hidden.
    if (center && knob) setScreenPos(*knob, screenPos(*center));
    ShowHide(false);
}

float Joystick::maxKnobOffset() const {
    // The base's on-screen width, so the travel scales with the canvas like the picture does.
    return center ? center->screenRect().width * range : 0.0f;
}

// With a base 200 wide and range 0.5 the travel is 100: a knob 40 away gives 0.4, and one 10 away
// gives 0.1, which the dead zone turns into 0. The early return also keeps a zero width from being
// divided by.
float Joystick::speedCoef() const {
    const float maxLen = maxKnobOffset();
    if (!center || !knob || maxLen <= 0) return 0;
    const float coef = (screenPos(*knob) - screenPos(*center)).length() / maxLen;
    return coef < kDeadZone ? 0.0f : coef;
}

void Joystick::update() {
    eng::RectTransform* base = center.get();
    eng::RectTransform* k = knob.get();
    if (!base || !k) return;
    eng::Input& in = eng::input();
    const Vec2 pointer = in.pointerPosition();

    if (in.pointerDown()) {
        ShowHide(true);
        startPos = pointer;
        setScreenPos(*base, pointer);
        setScreenPos(*k, pointer);
        // A press and release inside one frame leaves nothing on screen.
        if (in.pointerUp() && !in.pointerHeld()) reset();
        return;
    }
    if (in.pointerHeld()) {
        Vec2 basePos = screenPos(*base);
        Vec2 offset = pointer - basePos;
        const float maxLen = maxKnobOffset();
        const bool beyondRange = offset.length() > maxLen;
        // With a travel of 100 and the pointer 130 from the base, the knob is first held at 100. A
        // free joystick then shifts the base by the remaining 30, so the distance stays 100.
        if (beyondRange) offset = offset.normalized() * maxLen;
        Vec2 knobPos = basePos + offset;
        if (!fixedJoystick && beyondRange) {
            // The base trails the finger; the knob, carried along, sits under the finger again.
            basePos += pointer - knobPos;
            knobPos = pointer;
            setScreenPos(*base, basePos);
        }
        setScreenPos(*k, knobPos);
        direction = (knobPos - basePos).normalized();
        return;
    }
    if (in.pointerUp()) reset();
}

} // namespace tb
