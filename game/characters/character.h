#pragma once
// The fighter: one component on the root of every combatant. The hero, enemies and bots derive from
// it and override its virtual operations; a giant is a fighter with `isGiant` set, its tuning in
// `giantConfig` and its run-time state in `giant`.
//
// A fighter needs, among its root's direct children, "LookAtPos" (where others aim) and
// "HitColliders" (its hit volume, a trigger), optionally children named "CatchCollider..." (catch
// volumes, triggers); an animator below the root whose humanoid rig has hands and hips; and a
// character controller on the root. Alive, its avatar bodies are kinematic on "NO_HIT_PHYS_LAYER";
// dead, they are a ragdoll on the default layer.
#include "engine/anim/animator.h"
#include "engine/anim/skinned_mesh_renderer.h"
#include "engine/core/schema_fwd.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/tween/tween_service.h"
#include "game/characters/giant_data.h"
#include "game/characters/giant_state.h"
#include "game/characters/grow_activate_obj_mat_data.h"
#include "game/core/game_run.h"
#include <optional>
#include <string>
#include <vector>

namespace tb {

class ThrowObject;
class ThrowEffect;

class Character : public eng::Component {
public:
    using GrowActivateObjMatData = tb::GrowActivateObjMatData;

    // Every created fighter in creation order; entered on creation, left on destruction.
    static std::vector<eng::Ref<Character>>& allCharacters() { return *s_allCharacters; }
    // Opponents still standing in the level: not down, in the scene and not held dizzy for the
    // finisher offer. None left (with the hero up) ends a wave.
    static int opponentsLeft();

    // Authored settings.
    bool ignoreMultiThrowing = false;
    bool canBeThrown = true;
    bool canBeThrownOnlyDead = false;
    bool canCatchThrownObjects = true;
    int canBeThrownHeroSize = -1;
    std::vector<GrowActivateObjMatData> heroGrowActivationData;
    bool heroGrowActivated = true;
    bool updateCameraLookBeforeGameStarted = false;
    bool isGiant = false;
    GiantData giantConfig;
    float speed = 3.3f;
    float gravity = 9.8f;

    // Run-time state.
    float speedMul = 1;
    eng::Vec3 initPos;
    eng::Vec3 initScale;
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::SceneObject> initAnimatorParent;
    eng::Ref<ThrowObject> throwObject;
    eng::Ref<ThrowObject> lThrowObject, rThrowObject;
    eng::Vec3 lThrowObjectInitScale, rThrowObjectInitScale;
    eng::Vec3 lastCharScale;
    bool throwObjectIsLeftHand = true;
    eng::Ref<eng::SceneObject> leftHandTrasform, rightHandTrasform;
    eng::Ref<eng::CharacterController> controller;
    eng::Vec3 moveDirection;
    eng::Ref<Character> enemy;
    eng::Ref<ThrowObject> threat;
    bool isMovingToTarget = false;
    eng::Vec3 moveToTargetPos;
    eng::Ref<eng::SceneObject> animationRotCont;
    std::vector<eng::Ref<eng::Rigidbody>> allBodies;
    bool isDead = false;
    bool isPlayer = false;
    std::vector<eng::Ref<eng::SkinnedMeshRenderer>> allSkinedMesheRender;
    eng::Ref<ThrowEffect> throwEffect;
    eng::Ref<eng::SceneObject> lookAtObject;
    bool throwEffectInited = false;
    bool isThrowing = false;
    bool hasThrowPos = false;
    bool throwAnimEnded = true;
    std::vector<eng::Ref<eng::Rigidbody>> rollPhaseCatchHits;
    int recheckDelayFrames = 100;
    bool isRolling = false;
    eng::Vec3 rollStartPos, rollDir;
    eng::Tween rollTweener;
    bool isSpawnAnim = false;
    GiantState giant;

    static void reflect(eng::ComponentReflector& r);

    // ---- Operations the hero and the opponents override ----
    void awake() override; // the creation hook
    virtual void initThrowEffect();
    virtual void initAvatar();
    void onControllerColliderHit(const eng::ControllerColliderHit& hit) override;
    virtual void updateEnemy();
    virtual void onOtherThrow(ThrowObject* throwObject, Character* initiator, Character* target);
    virtual void startThrowing(int dir);
    virtual eng::Vec3 getThrowPos();
    virtual void doThrowObject();
    virtual void doThrowObject(std::optional<eng::Vec3> throwDest);
    virtual void onCharacterHitColliderHit(eng::Collider& collider);
    virtual void onCatchColliderHit(eng::Rigidbody* body);
    virtual void onCatchColliderHitExit(eng::Rigidbody* body);
    virtual void putThrowObjectInClosestHand(ThrowObject* throwObject, eng::Rigidbody* body, bool force);
    virtual void onGiantHit(ThrowObject* killerThrowObject);
    virtual void startGiantMove();
    virtual void revive();
    virtual void kill(ThrowObject* killerThrowObject = nullptr);
    virtual void setMoveAnimState(bool isLeftStrafe, bool isRightStrafe, bool isForwardMove,
                                  bool isBackwardMove);
    virtual void doRoll(eng::Vec3 dir);
    virtual void rollUpdate(float time);
    virtual void onRollAnimEnd();
    virtual void onGotTotarget() {}
    virtual eng::Vec3 getCurrentForwardLookVector();
    virtual void onCutTreeAnimEnd() {}
    virtual void setLookAt(Character* lookAtCharacter);

    // ---- The same for every fighter ----
    void update() override;
    void onDestroy() override;

    static Character* getClosestCharacter(const Character* fromCharacter, bool ignorePlayer, bool ignoreBots);
    // Tells every fighter, in registry order (the thrower included), that somebody threw.
    static void OnThrow(ThrowObject* throwObject, Character* initiator, Character* target);
    void moveToTarget(eng::Vec3 targetPos);
    void updateMoveDirectionAnim();
    // Virtual only so that test fighters can watch skin changes.
    virtual void changeAvatar(const eng::SceneObject* avatarTemplate);
    virtual void changeAvatar(int avatarIdx);
    bool usesRagdoll() const { return m_usesRagdoll; }
    void setUsesRagdoll(bool on);
    void onEnemyKill();
    void spawn(eng::Vec3 spawnPoint);
    void onSpawnAnimEnd();
    // Where others aim and look: "LookAtPos" when present, else the root.
    eng::Vec3 lookAtPos() const;
    bool getIsPlayingAnim(const std::string& animName) const;
    bool getIsPlayingAnimTag(const std::string& tagName) const;
    void updateHeroGrowActivation();
    void setIsPlayer() { isPlayer = true; }
    eng::SceneObject* getHipsBone() const;

    // ---- Throwing and catching ----
    bool canPickupThrowObject() const;
    void putThrowObjectInLeftHand(ThrowObject* throwObject, eng::Rigidbody* body, bool force);
    void putThrowObjectInRightHand(ThrowObject* throwObject, eng::Rigidbody* body, bool force);
    void updateObjsInHandScale();
    void startThrowing();
    void onThrowAnimEnd() { throwAnimEnded = true; }

    // ---- Giant behaviour (character_giant.cpp) ----
    void onGiantMoveEnd();
    void onGiantStomp();
    void starGiantThrow();
    void recheckHitAnimEnd();
    void onGiantHitAnimEnd() { giant.isPlayingGiantHitAnim = false; }
    void activateFatality();
    void cancelFatality();
    // The circle a giant runs on, and its point at an angle (radians) at the giant's own height.
    eng::Vec3 giantCircleCentre() const;
    eng::Vec3 giantCirclePoint(float angleRad) const;

    // Seconds a roll lasts.
    static constexpr float kRollTime = 0.7f;
    // A moving body slower than this does not hurt a normal fighter.
    static constexpr float kMinHurtSpeed = 4.0f;
    // A living fighter below this height has fallen off the arena and is killed.
    static constexpr float kFallenOutY = -5.0f;

protected:
    bool levelRunning() const;
    void putThrowObjectInHand(bool left, ThrowObject* obj, eng::Rigidbody* body, bool force);
    void registerAnimationCallbacks();
    void refreshSkinnedRenderers();
    // Turns every body of `allBodies` into a loose, light ragdoll part on the default layer.
    void loosenBodies();
    // Lets go of the held object (onOwnerKill) and forgets it in both hands.
    void releaseHeldObject();

private:
    bool m_usesRagdoll = false;
    float m_rollValue = 0;
    static inline PerRun<std::vector<eng::Ref<Character>>> s_allCharacters;
};

} // namespace tb
