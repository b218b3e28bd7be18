#pragma once
// An opponent that never catches or throws: it runs to random points on a ring around the hero,
// idles, runs again, and once dead is a ragdoll the hero may pick up and throw.
#include "game/characters/character.h"

namespace tb {

class Bot : public Character {
public:
    // Run-time.
    int floorLayer = 0;
    float leftMoveToTargetTime = 0;
    float leftIdleTime = 0;
    // Authored: applied once to the mass of every rigid body of the bot.
    float massMul = 1;
    // Run-time: the direct child "AvatarDead", the body shown after death.
    eng::Ref<eng::SceneObject> avatarDead;
    bool isIdle = false;

    static void reflect(eng::ComponentReflector& r);

    void awake() override;
    void start() override;
    void update() override;
    void onControllerColliderHit(const eng::ControllerColliderHit& hit) override;
    void onGotTotarget() override { startIdle(); }
    void onCatchColliderHit(eng::Rigidbody*) override {} // a bot never catches
    void kill(ThrowObject* killerThrowObject = nullptr) override;

    void startIdle();
    void setRandTarget();
};

} // namespace tb
