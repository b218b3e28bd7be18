#pragma once
// An opponent that wanders around its home point, faces the hero, catches what comes its way and
// throws it back, and side-steps when a throw is aimed at it. Catching and throwing are the shared
// fighter's; the enemy adds the wander, the facing, the side-step and the size gate. Home is where
// the enemy was placed (the shared fighter's initPos, taken at creation): a wave enemy, which first
// becomes active at the spawn point and runs in from there, still wanders around its own place.
#include "game/characters/character.h"
#include "game/core/gs_min_max_float.h"
#include <limits>

namespace tb {

class Enemy : public Character {
public:
    // Authored.
    int enemySize = 0; // > 0: only takes objects whose activateHeroSize is at most this
    GSMinMaxFloat idleTimeRange{10, 20};
    float walkDistanceRange = 12; // half side of the wander square around the home point
    GSMinMaxFloat catchReactTime{0.5f, 1.2f};
    // Run-time.
    float timeToRandTarget = std::numeric_limits<float>::infinity();
    bool isMovingToCatch = false;
    eng::Vec3 destPosToCatch;

    static void reflect(eng::ComponentReflector& r);

    void awake() override;
    void start() override;
    void update() override;
    void onGotTotarget() override;
    void onOtherThrow(ThrowObject* throwObject, Character* initiator, Character* target) override;
    void putThrowObjectInClosestHand(ThrowObject* throwObject, eng::Rigidbody* body, bool force) override;

    void setRandTarget();
    void moveToCatch();
    void onHeroRevive();
};

} // namespace tb
