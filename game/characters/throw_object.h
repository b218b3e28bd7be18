#pragma once
// Anything a fighter can hold and throw: loose level objects, pieces of breakable objects, the
// ragdoll of a dead fighter. The object is free, held (kinematic, on the "ThrowObject" layer,
// parented to a hand or following it), in flight (height frozen or gravity off, flight timer
// running) or broken into its pieces.
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "game/characters/throw_object_settings.h"
#include "game/core/game_run.h"
#include <optional>
#include <vector>

namespace tb {

class Character;

class ThrowObject : public eng::Component, public ThrowObjectSettings {
public:
    // Every live throwable in creation order (pieces of breakable objects stay out).
    static std::vector<eng::Ref<ThrowObject>>& AllThrowObjects() { return *s_AllThrowObjects; }

    // Run-time state; the authored settings come from ThrowObjectSettings.
    bool heroGrowActivated = true; // false while a size-gated object (activateHeroSize) waits for the hero
    eng::Ref<Character> owner;     // holder, or the thrower until the first qualifying contact
    eng::Ref<Character> lastOwner; // never cleared
    std::vector<eng::Ref<eng::Rigidbody>> bodies;
    std::vector<float> initMasses;
    eng::Ref<eng::Rigidbody> body; // the main body
    bool throwed = false;
    bool throwedOnce = false;
    int defaultLayer = 0;
    int throwLayer = 0;
    eng::Ref<eng::SceneObject> followTransform;
    eng::Vec3 followDV;
    float followY = 0;
    float duelRestY = 0; // duel balls: the height of their plane, where they were put
    float curMaxVel = 0;
    eng::Ref<Character> thisCharacter;
    int floorLayer = 0;
    float leftTimeToEndFlying = -1;
    bool isThrowMassMultiplied = false;
    float massMulElapsedTime = 0;
    float massMulMaxTime = 0;
    bool isSuperModeThrow = false;
    double flightEndedOnContactAt = -1; // the physics step time of the contact that last ended a flight
    // The super-mode damage multiplier of the hero's throw under way; 1 again once the object is taken.
    float throwDamageMul = 1;
    bool inited = false;
    bool isThrowGravityActive = false;
    eng::Ref<Character> lastThrower;
    float lastThrowElapsed = 0;

    static void reflect(eng::ComponentReflector& r);

    // Creation hook: registers, initialises, sets up the kinematic and size gates.
    void awake() override;
    void init();
    void onHanded(Character* character, eng::Rigidbody* handedBody, eng::SceneObject* followTransform);
    // `enemy` may be null only when `throwDest` is given.
    void throwAtTheEnemy(Character* enemy, std::optional<eng::Vec3> throwDest, bool isGiantThrow);
    void onOwnerKill();
    void onGiantKill();
    void removeLevitationConstraints();
    // An object launched by something other than a fighter's hands (a cannon) flies as `thrower`'s
    // throw: it passes fighters' capsules to reach their hit triggers, hurts what it hits, and its
    // flight ends at its first contact off the floor or when the flight timer runs out.
    void flyAsThrowOf(Character* thrower);
    void breakByParts();
    bool canBeHanded(const Character* character) const;
    bool canKill(const Character* character) const;
    bool isInFly() const;
    // In flight, or its flight ended on a contact of the physics step now delivering its contacts:
    // whoever else hears of that contact after the object sees it still flying.
    bool isInFlyAtThisContact() const;
    // What a hit by this object takes from a giant or a shield: `giantDammage` times this throw's
    // multiplier (the object keeps its own damage).
    float hitDamage() const { return giantDammage * throwDamageMul; }
    bool canBeFocusThreat(const Character* character) const;
    bool isInCharacterLookAng(const Character* character) const;
    float getPushCoef() const { return heroGrowActivated ? activeBySizePushCoef : inactiveBySizePushCoef; }
    void restoreBodiesMass();
    void updateMassRestore();
    void updateHeroGrowActivation();

    // From ThrowObjectHitCollider: a collider of this object started touching `collision.collider`.
    void onColliderHit(const eng::Collision& collision);
    // From ActivateKinematicColliders: `other` entered the "ActivateColliders" trigger.
    void onActivateCollidersHit(eng::Collider& other);

    // The per-frame step after all updates, and the hand following in physics steps.
    void lateUpdate() override;
    void fixedUpdate() override;
    void onDestroy() override;

    // Seconds a thrower must wait before it may take its own throw back, and before it can be hurt by it.
    static constexpr float kRetakeDelay = 1.0f;
    static constexpr float kSelfKillDelay = 1.5f;

protected:
    void setMassesScaled(float factorOfInitial);
    void detachToSceneRoot();

private:
    static inline PerRun<std::vector<eng::Ref<ThrowObject>>> s_AllThrowObjects;
};

} // namespace tb
