// The built-in player's use of the power-ups: on aim-mode levels it lifts the walking finger when a
// throw begins, puts it down afresh and drags the aim line sideways onto where the target will be,
// then lets go; it walks to grow figures as it does to throwables; and it takes super mode as the
// time to press on (see play()).
#include "engine/loop/engine.h"
#include "game/autoplay/autoplayer.h"
#include "game/characters/aim.h"
#include "game/characters/hero.h"
#include <algorithm>
#include <cmath>

namespace tb {

using eng::Vec2;
using eng::Vec3;

namespace {

// Degrees the aim line turns per pixel of drag (the hero's aim input).
constexpr float kAimDegreesPerPixel = 0.1f;
// Frames of the drag, and frames the finger stays still on the line before it lifts.
constexpr int kAimDragFrames = 6, kAimHoldFrames = 12;
// Rough speed of a throw, for leading a walking target.
constexpr float kThrowSpeed = 14;

Vec3 flat(Vec3 v) { return Vec3(v.x, 0, v.z); }

} // namespace

bool Autoplayer::aimThrow(eng::Engine& e, Hero& hero) {
    if (!hero.canAim) {
        m_aimDone = false;
        if (m_touch != Touch::Aim) return false;
        release(e);
        return true;
    }
    if (m_touch == Touch::Aim) {
        if (m_stage < kAimDragFrames)
            moveTo(e, Vec2::lerp(m_aimFrom, m_aimTo, float(m_stage + 1) / float(kAimDragFrames)));
        else if (m_stage >= kAimDragFrames + kAimHoldFrames) {
            release(e);
            m_aimDone = true;
            return true;
        }
        ++m_stage;
        return true;
    }
    // Until the throw leaves, the hero does nothing but aim: the finger has nothing else to do.
    if (m_aimDone) return true;
    if (m_held) { // the walking finger would turn the line: lift it first
        release(e);
        return true;
    }
    const Aim* line = hero.aim.get();
    const Character* target = hero.enemy.get();
    if (!line || !target) return true;
    const Vec3 from = line->transform().position();
    Vec3 at = target->transform().position();
    if (const eng::CharacterController* cc = target->controller.get())
        at += flat(cc->velocity()) * (flat(at - from).length() / kThrowSpeed);
    const float turn = Vec3::signedAngle(flat(line->transform().forward()), flat(at - from), Vec3::up());
    const float w = float(e.input.screen().width);
    m_aimFrom = Vec2(w * 0.5f, float(e.input.screen().height) * 0.4f);
    m_aimTo = m_aimFrom + Vec2(std::clamp(turn / kAimDegreesPerPixel, -0.45f * w, 0.45f * w), 0);
    press(e, m_aimFrom);
    m_touch = Touch::Aim;
    m_stage = 0;
    ++m_stats.aims;
    return true;
}

} // namespace tb
