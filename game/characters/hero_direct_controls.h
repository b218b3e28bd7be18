#pragma once
// A hero steered directly: it runs where the joystick points (relative to the camera's heading)
// instead of strafing around its target; only the camera anchor keeps facing the target.
#include "game/characters/hero.h"

namespace tb {

class HeroDirectControls : public Hero {
public:
    bool controlSpeedByJoystick = false; // authored: the knob's push scales the speed

    eng::Ref<eng::SceneObject> animationControlRotCont; // "AnimationControlRotCont": turns the avatar
    eng::Quat initAnimatorLocRotation;

    static void reflect(eng::ComponentReflector& r);

    void start() override;
    void setMoveAnimState(bool isLeftStrafe, bool isRightStrafe, bool isForwardMove,
                          bool isBackwardMove) override;
    void doRoll(eng::Vec3 dir) override;
    void updateLook(bool force) override;
};

} // namespace tb
