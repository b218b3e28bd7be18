#pragma once
// The player's fighter: a Character with the camera that follows it, the turn towards its target
// and towards incoming objects, growth in size, the super-mode speed, the aim-mode throw feedback,
// tree cutting, the wood carried on its back and the touch controls (joystick walk, swipe rolls).
// One per level scene; `current()` is the live one.
#include "engine/math/geometry.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/characters/character.h"
#include "game/characters/joystick.h"
#include "game/core/game_run.h"
#include <array>
#include <memory>

namespace tb {

class Aim;
class FreeWood;

class Hero : public Character {
public:
    static Hero* current() { return s_current->get(); }

    // Authored.
    bool hideCameraHeroOverlapObjects = true;
    std::shared_ptr<const eng::Material> hiddenObjectsMat;
    float growStepScale = 0.1f;
    float growStepAnimTime = 0.3f;
    float growAddSpeedMul = 0.3f;
    bool useRollsInMove = false;

    // Run-time.
    eng::Ref<Joystick> joystick;
    eng::Ref<eng::Camera> camera;
    eng::Vec3 curCameraPos;
    eng::Ref<eng::SceneObject> lookAtEnemyCont; // turns towards the target; carries the camera anchor
    eng::Ref<eng::SceneObject> cameraFollowObj; // the point the camera follows
    eng::Ref<Aim> aim;                          // the aim line on the child "Aim"
    bool canAim = false;
    bool isAiming = false;
    eng::Plane swipeTestPlane;
    bool isStartBigger = false;
    float superModeSpeedMul = 1;
    bool isSuperMode = false;
    bool isCameraShake = false;
    bool blockCameraUpdate = false;
    eng::Vec3 shakeOffsetVec;
    static constexpr int kRollsDataSize = 100;
    int curMRollsDataIdx = 0;
    std::array<eng::Vec2, kRollsDataSize> mRollsDataPos{};
    std::array<float, kRollsDataSize> mRollsDataTime{};
    bool isThreatFocusAnim = false;
    eng::Ref<ThrowObject> threatIsLookingAt;
    eng::Tween cutTreesTimerTween;
    bool isCutingTree = false;
    std::vector<eng::Ref<FreeWood>> collectAnimWood; // wood pieces sliding to the hero
    std::vector<eng::Ref<eng::SceneObject>> woodsOnBackObjects;
    bool woodOnBackInited = false;
    eng::Ref<eng::SceneObject> woodOnBackCont;
    int prevNumWoodsOnBack = 0;
    int numWoodsOnBack = 0;
    eng::Vec2 mDownPos;
    float elapsedMDown = 0;
    eng::Vec2 lastMPos;

    static void reflect(eng::ComponentReflector& r);

    // ---- Operations the hero adds; its control variants override them ----
    // The hero is `current` and the player from its creation, so what starts before it (the level
    // controller putting on the selected skin) already finds it.
    void awake() override;
    void start() override; // when it first becomes active
    virtual void activateSuperMode(float speedMultiplier);
    virtual void deactivateSuperMode();
    virtual void updateRollInMoveControls();
    virtual void updateRollControls();
    virtual void updateLook(bool force);
    virtual void doCutTrees();
    virtual void updateCutTrees();
    virtual void updateFreeWoodCollect();
    void lateUpdate() override; // the after-update

    // ---- Overrides of the fighter ----
    void initAvatar() override;
    void kill(ThrowObject* killerThrowObject = nullptr) override;
    void setLookAt(Character* lookAtCharacter) override;
    using Character::startThrowing;
    void startThrowing(int dir) override;
    using Character::doThrowObject;
    void doThrowObject() override;
    void revive() override;
    void putThrowObjectInClosestHand(ThrowObject* throwObject, eng::Rigidbody* body, bool force) override;
    void onCutTreeAnimEnd() override;
    void onDestroy() override;

    // ---- Size and speed ----
    int size() const { return m_size; }
    void setSize(int v);
    void growUp();
    void startBigger();
    void updateSpeedMul();

    // The aim input while `canAim` (hero_aim.cpp): dragging turns the aim line.
    void updateAim();

    // ---- Camera ----
    void updateCamera();
    void shakeCamera();
    void shakeCameraMedium();
    void shakeGiantCamera();
    void updateThreatFocus();
    // `q` with its rotation about x clamped to [minAngDeg, maxAngDeg].
    static eng::Quat ClampRotationX(eng::Quat q, float minAngDeg, float maxAngDeg);

    // ---- Wood on the back ----
    void initWoodOnBack(bool force);
    void addWoodOnBack(int n);
    void removeWoodOnBack(int n);
    eng::SceneObject* getTopBackWoodObject() const;
    void updateShieldObjects();

    // The swipe between two screen points as a direction on the ground plane; false when a ray
    // misses it (pointing at the sky).
    bool swipeToGroundDirection(eng::Vec2 from, eng::Vec2 to, eng::Vec3& dir) const;

    // Seconds of the size animation per size step, horizontal distance to reach a tree.
    static constexpr float kTreeCutDistance = 3.0f;
    static constexpr float kTreeCutDelay = 0.28f;
    static constexpr float kMinCameraHeight = 0.5f;

protected:
    bool levelStarted() const;
    bool levelFinished() const;
    // Walks the controller by `moveDirection` with the ground pull added.
    void moveWithGravity(eng::Vec3 horizontalVelocity);
    void startCameraShake(float duration, float strength, int vibrato, float randomness);
    void doRollFromSwipe(eng::Vec2 from, eng::Vec2 to);

private:
    int m_size = 1;
    eng::Tween m_sizeTween;
    static inline PerRun<eng::Ref<Hero>> s_current;

public:
    // The running size animation (tests read its length).
    const eng::Tween& sizeTween() const { return m_sizeTween; }
};

} // namespace tb
