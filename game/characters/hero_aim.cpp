// The hero's aim input on aim-mode levels: from the start of a throw until it leaves the hand, the
// finger turns the aim line (sideways only, or on both axes where the level aims on all axes) and
// nothing else of the hero's controls runs.
#include "engine/loop/engine.h"
#include "game/characters/aim.h"
#include "game/characters/hero.h"
#include "game/settings/level_state.h"

namespace tb {

namespace {
// Degrees of aim turn per pixel of drag.
constexpr float kDegreesPerPixel = 0.1f;
} // namespace

void Hero::updateAim() {
    if (!isThrowing) {
        canAim = false;
        return;
    }
    eng::Input& in = eng::input();
    if (in.pointerUp() && isAiming) isAiming = false;
    if (in.pointerDown()) {
        isAiming = true;
        lastMPos = in.pointerPosition();
    }
    Aim* line = aim.get();
    if (in.pointerHeld()) {
        const eng::Vec2 d = (in.pointerPosition() - lastMPos) * kDegreesPerPixel;
        if (line) {
            if (LevelState::run().isAimAllAxis)
                line->addRot(d.x, d.y);
            else
                line->addRot(d.x);
        }
        lastMPos = in.pointerPosition();
    }
    if (!line) return;
    line->updateRot();
    if (isAiming) {
        if (Character* target = enemy.get())
            line->onAiming(*target->object());
        else
            line->SetActive(false);
    } else if (line->activeInHierarchy()) {
        line->onAimingEnd();
    }
}

} // namespace tb
