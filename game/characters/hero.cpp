// The hero: start-up, size and speed, the camera, threat focus, throw overrides, trees and the wood
// on its back. The touch controls (turn and walk, swipe rolls) are in hero_controls.cpp.
#include "game/characters/hero.h"
#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "game/characters/aim.h"
#include "game/characters/camera_character_objects_manager.h"
#include "game/characters/character_links.h"
#include "game/characters/hero_links.h"
#include "game/characters/throw_object.h"
#include "game/core/effects.h"
#include "game/core/scene_object_helper.h"
#include "game/core/slow_motion_pulse.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include <algorithm>
#include <cmath>

namespace tb {

using eng::Quat;
using eng::Vec2;
using eng::Vec3;

ENG_COMPONENT(Hero, 0);

void Hero::reflect(eng::ComponentReflector& r) {
    // The fighter's own fields are registered first, so a hero is authored with those as well as
    // the ones below.
    Character::reflect(r);
    r.field("hideCameraHeroOverlapObjects", &Hero::hideCameraHeroOverlapObjects)
        .field("hiddenObjectsMat", &Hero::hiddenObjectsMat)
        .field("growStepScale", &Hero::growStepScale)
        .field("growStepAnimTime", &Hero::growStepAnimTime)
        .field("growAddSpeedMul", &Hero::growAddSpeedMul)
        .field("useRollsInMove", &Hero::useRollsInMove);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void Hero::awake() {
    Character::awake();
    *s_current = this;
    CharacterLinks::get().hero = this;
    CharacterLinks::get().heroSize = [](const Character& h) { return static_cast<const Hero&>(h).size(); };
    setIsPlayer();
}

void Hero::start() {
    swipeTestPlane = eng::Plane(Vec3::up(), Vec3::zero());
    camera = eng::Camera::main();

    // Builds a small rig: a container at the hero's origin that updateLook turns towards the
    // enemy, and under it an anchor placed where the camera stands now. Turning the container
    // swings the anchor around the hero, and updateCamera makes the camera chase it.
    eng::Transform& root = transform();
    eng::SceneObject* cont = eng::SceneObject::create("LookAtEnemyCont", &root);
    cont->transform().setLocalPose(Vec3::zero(), Quat::identity());
    cont->setActive(true);
    lookAtEnemyCont = cont;

    eng::SceneObject* follow = eng::SceneObject::create("CameraFollowObject");
    // The anchor takes the camera's world pose before it is parented, so the authored camera
    // placement becomes the offset that is kept from the hero.
    if (eng::Camera* cam = camera.get())
        follow->transform().setPositionAndRotation(cam->transform().position(), cam->transform().rotation());
    follow->transform().setParent(&cont->transform(), true);
    follow->setActive(true);
    cameraFollowObj = follow;
    if (eng::Camera* cam = camera.get()) curCameraPos = cam->transform().position();

    if (hideCameraHeroOverlapObjects && camera) {
        auto* hider = camera->object()->addComponent<CameraCharacterObjectsManager>();
        hider->player = cont;
        hider->hiddenObjectsMat = hiddenObjectsMat;
    }

    joystick = eng::findObjectOfType<Joystick>();
    if (eng::SceneObject* a = SceneObjectHelper::getChildByName(object(), "Aim")) {
        // An Aim already on the child is kept; one is added only when there is none. The child
        // moves under the container so that the line turns with the view, and it stays hidden
        // until a throw starts.
        Aim* line = a->getComponent<Aim>();
        aim = line ? line : a->addComponent<Aim>();
        aim->SetActive(false);
        a->transform().setParent(&cont->transform(), true);
    }
}

void Hero::onDestroy() {
    // Both registrations are cleared only while they still point at this hero. If another hero has
    // taken over in its awake, destroying the old one must not unregister the new one.
    if (s_current->get() == this) s_current->reset();
    if (CharacterLinks::get().hero.get() == this) {
        CharacterLinks::get().hero.reset();
        CharacterLinks::get().heroSize = nullptr;
    }
    Character::onDestroy();
}

bool Hero::levelStarted() const { return LevelLinks::started(); }

bool Hero::levelFinished() const { return LevelLinks::finished(); }

// ---------------------------------------------------------------------------------------------
// Size and speed

void Hero::setSize(int v) {
    // Asking for the current size changes nothing, so it neither restarts the animation nor
    // touches the speed.
    if (v == m_size) return;
    const int steps = std::abs(v - m_size);
    // A size animation still running is stopped first, or two tweens would write the same scale.
    // The new one starts from whatever scale was reached.
    m_sizeTween.kill();
    // Size 1 is the initial scale. With the default steps, going from 1 to 4 scales to 0.1 * 3 + 1
    // = 1.3 times initScale and takes 0.3 * 3 = 0.9 seconds.
    m_sizeTween = eng::tweens()
                      .scale(transform(), initScale * (growStepScale * float(v - 1) + 1),
                             growStepAnimTime * float(steps))
                      .setEase(eng::Ease::InOutQuad);
    m_size = v;
    // The size bonus is added to the super-mode factor, not multiplied by it: size 4 with the
    // default 0.3 gives 1 + 0.9 = 1.9 outside super mode.
    speedMul = superModeSpeedMul + growAddSpeedMul * float(v - 1);
}

void Hero::growUp() {
    setSize(m_size + 1);
    eng::audio().play("grow_pickup");
    Effects::Play(Effects::Kind::Grow, transform().position());
    LevelLinks::call(LevelLinks::get().activateGrowEffect);
}

void Hero::startBigger() {
    // Works once per hero: the flag stays set, so a second call cannot set the size again. Without
    // settings the target is 3 + 1 = 4.
    if (isStartBigger) return;
    isStartBigger = true;
    const GameSettings* cfg = GameSettings::config();
    setSize((cfg ? cfg->startBiggerSize : 3) + 1);
}

void Hero::updateSpeedMul() { speedMul = superModeSpeedMul + growAddSpeedMul * float(m_size - 1); }

void Hero::activateSuperMode(float m) {
    // A second activation is ignored, so the first multiplier holds until deactivateSuperMode. The
    // factor is also stored, because setSize and updateSpeedMul rebuild speedMul from it when the
    // size changes during super mode.
    if (isSuperMode) return;
    superModeSpeedMul = m;
    isSuperMode = true;
    speedMul = growAddSpeedMul * float(m_size - 1) + m;
}

void Hero::deactivateSuperMode() {
    if (!isSuperMode) return;
    superModeSpeedMul = 1;
    isSuperMode = false;
    speedMul = growAddSpeedMul * float(m_size - 1) + 1;
}

// ---------------------------------------------------------------------------------------------
// The after-update

void Hero::lateUpdate() {
    // The camera follows in every state, also when the hero is dead or the level has not started;
    // the controls below are gated.
    updateCamera();
    if (!isDead && levelStarted()) {
        // While a throw is being aimed, the finger belongs to the aim line. Returning here keeps
        // the same drag from also walking, turning or rolling the hero.
        if (canAim) {
            updateAim();
            return;
        }
        eng::Input& in = eng::input();
        if (in.keyDown(eng::Key::T)) startThrowing(throwObjectIsLeftHand ? 1 : -1);
        if (in.keyDown(eng::Key::X)) doRoll(Vec3(0, 0, -1));
        if (in.keyDown(eng::Key::Q))
            if (ThrowObject* held = throwObject.get())
                putThrowObjectInClosestHand(held, held->body.get(), true);

        // From here on the hero stops reacting once the level is finished: no rolls, turning,
        // walking or wood gathering. The keys above and the aiming still work then.
        if (levelFinished()) return;
        // Rolls are read before updateLook walks the hero, and are left out during tree cutting.
        if (LevelState::run().useRolls && !isCutingTree) updateRollControls();
        updateLook(false);
        updateCutTrees();
        updateFreeWoodCollect();
        updateShieldObjects();
    } else if (!isDead && updateCameraLookBeforeGameStarted) {
        updateLook(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Camera

void Hero::updateCamera() {
    eng::Camera* cam = camera.get();
    eng::SceneObject* anchor = cameraFollowObj.get();
    if (blockCameraUpdate || !cam || !anchor) return;
    // Fraction of the remaining distance covered this frame: at 60 frames a second it is 20 / 60,
    // a third, so the camera trails the anchor softly.
    const float f = 20 * eng::time().deltaTime;
    eng::Transform& ct = cam->transform();
    curCameraPos = Vec3::slerp(curCameraPos, anchor->transform().position(), f);
    const Quat rot = Quat::slerp(ct.rotation(), anchor->transform().rotation(), f);
    curCameraPos.y = std::max(curCameraPos.y, kMinCameraHeight);
    // The shake is added only to the pose written out. Stored in curCameraPos, it would feed into
    // the next frame's follow and push the camera off its path.
    ct.setPositionAndRotation(curCameraPos + (isCameraShake ? shakeOffsetVec : Vec3::zero()), rot);
}

void Hero::startCameraShake(float duration, float strength, int vibrato, float randomness) {
    // Shakes do not stack: a request made during a running shake is dropped, even a stronger one.
    // The flag is released when the tween completes, which also stops updateCamera from adding the
    // offset.
    if (isCameraShake || blockCameraUpdate) return;
    isCameraShake = true;
    shakeOffsetVec = Vec3::zero();
    eng::Ref<Hero> self(this);
    eng::tweens()
        .shake(
            this, [this] { return shakeOffsetVec; }, [this](Vec3 v) { shakeOffsetVec = v; }, duration,
            Vec3(strength, strength, strength), vibrato, randomness, true, eng::Axis::Z)
        .onComplete([self] {
            if (Hero* h = self.get()) h->isCameraShake = false;
        });
}

void Hero::shakeCamera() { startCameraShake(0.4f, 0.3f, 30, 90); }
void Hero::shakeCameraMedium() { startCameraShake(2.0f, 0.65f, 80, 90); }
void Hero::shakeGiantCamera() { startCameraShake(0.15f, 0.25f, 30, 90); }

void Hero::setLookAt(Character* character) {
    enemy = character;
    // A forced look turns body and container in one step, so the anchor is already in its final
    // place when it is read below. The camera then jumps to the new view instead of gliding; its
    // position is written by the next updateCamera.
    updateLook(true);
    updateEnemy();
    eng::Camera* cam = camera.get();
    eng::SceneObject* anchor = cameraFollowObj.get();
    if (cam && anchor) {
        curCameraPos = anchor->transform().position();
        cam->transform().setRotation(anchor->transform().rotation());
    }
}

Quat Hero::ClampRotationX(Quat q, float minAngDeg, float maxAngDeg) {
    // The division below needs a non-zero w, so a half-turn rotation comes back unclamped.
    if (q.w == 0) return q;
    float x = q.x / q.w, y = q.y / q.w, z = q.z / q.w;
    // After dividing by w, x is the tangent of half the angle about x. For 120 degrees x is tan 60
    // = 1.73; clamped to 90 it becomes tan 45 = 1, and normalizing restores a unit quaternion.
    float angX = 2.0f * std::atan(x) * eng::kRad2Deg;
    angX = eng::clamp(angX, minAngDeg, maxAngDeg);
    x = std::tan(0.5f * angX * eng::kDeg2Rad);
    return Quat(x, y, z, 1).normalized();
}

void Hero::updateThreatFocus() {
    const GameSettings* cfg = GameSettings::config();
    if (!cfg || !cfg->useFocusOnThreat) return;
    // During the pulse the focus moves on to a newer threat but is not dropped when the threat
    // vanishes. Letting go waits until the pulse has ended, so the hero does not swing back in mid
    // slow motion.
    if (isThreatFocusAnim) {
        if (threat) threatIsLookingAt = threat;
        return;
    }
    // Only a change of threat gets past this line, so one incoming object starts one pulse and not
    // one every frame.
    if (threat.get() == threatIsLookingAt.get()) return;
    threatIsLookingAt = threat;
    if (!threat) return;
    isThreatFocusAnim = true;
    eng::Ref<Hero> self(this);
    SlowMotionPulse::start(0.35f).onComplete([self] {
        if (Hero* h = self.get()) h->isThreatFocusAnim = false;
    });
}

// ---------------------------------------------------------------------------------------------
// Throwing, death, revival

void Hero::startThrowing(int dir) {
    if (isCutingTree) return;
    Character::startThrowing(dir);
    // The fighter may refuse the throw, so isThrowing is tested after the base call; without it a
    // refused throw would still open the aiming phase.
    if (!LevelState::run().isAimMode || !isThrowing) return;

    SlowMotionPulse::start(0.5f);
    if (eng::SceneObject* fx =
            HeroLinks::get().throwFadeEffectObject ? HeroLinks::get().throwFadeEffectObject() : nullptr) {
        eng::TweenService& tw = eng::tweens();
        // The previous effect is finished before the scale is read further down. Read in
        // mid-growth, an enlarged scale would be taken for the normal one and restored as such at
        // the end.
        tw.complete(eng::TweenId("ThrowFadeEffectTween"));
        fx->setActive(true);
        eng::CanvasGroup* group = fx->getComponent<eng::CanvasGroup>();
        if (!group) group = fx->addComponent<eng::CanvasGroup>();
        group->alpha = 0;
        // The effect fades in over the first half second, then grows to five times its scale over
        // the next half, and is finally hidden at its old scale.
        tw.to(
              fx, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, 0.5f)
            .setEase(eng::Ease::Linear);
        const Vec3 scale = fx->transform().localScale();
        eng::Ref<eng::SceneObject> ref(fx);
        tw.scale(fx->transform(), scale * 5.0f, 0.5f)
            .setDelay(0.5f)
            .setEase(eng::Ease::InOutQuad)
            .setId(eng::TweenId("ThrowFadeEffectTween"))
            .onComplete([ref, scale] {
                if (eng::SceneObject* o = ref.get()) {
                    o->transform().setLocalScale(scale);
                    o->setActive(false);
                }
            });
    }

    canAim = true;
    Aim* line = aim.get();
    if (line) {
        line->resetCurRot();
        line->updateRot();
        if (Character* target = enemy.get()) line->onAiming(*target->object());
    }
    eng::Input& in = eng::input();
    // A finger already down gives no new press for updateAim to see, so aiming begins here.
    // Recording its position makes the first drag start from zero instead of jumping from an old
    // point.
    if (in.pointerHeld()) {
        isAiming = true;
        if (line) line->SetActive(true);
        lastMPos = in.pointerPosition();
    }
}

void Hero::doThrowObject() {
    if (Aim* line = aim.get()) line->onAimingEnd();
    if (ThrowObject* held = throwObject.get(); held && isSuperMode && HeroLinks::get().superModeDamageMultiplier)
        held->throwDamageMul = HeroLinks::get().superModeDamageMultiplier();
    // Left empty outside aim mode, which tells the fighter that no aimed point was chosen.
    std::optional<Vec3> dest;
    if (LevelState::run().isAimMode && aim) dest = aim->getThrowPos();
    Character::doThrowObject(dest);
}

void Hero::kill(ThrowObject* killerThrowObject) {
    // In super mode a killing blow is dropped before the fighter sees it, so no death state is
    // entered.
    if (isSuperMode) return;
    Character::kill(killerThrowObject);
}

void Hero::revive() {
    Character::revive();
    // A death in the middle of aiming would otherwise leave lateUpdate in its aiming branch, and a
    // stale stick direction would walk the revived hero off.
    canAim = false;
    isAiming = false;
    if (Joystick* j = joystick.get()) j->reset();
}

void Hero::putThrowObjectInClosestHand(ThrowObject* obj, eng::Rigidbody* body, bool force) {
    // An object not yet activated for the hero's size cannot be picked up, even with force. A null
    // object is passed on to the fighter.
    if (obj && !obj->heroGrowActivated) return;
    Character::putThrowObjectInClosestHand(obj, body, force);
}

// ---------------------------------------------------------------------------------------------
// Trees

void Hero::updateCutTrees() {
    const Vec3 pos = transform().position();
    if (!isCutingTree) {
        if (!HeroLinks::get().hasTreeToCut || !HeroLinks::get().hasTreeToCut(pos, kTreeCutDistance)) return;
        // A tree in reach waits until the throw or roll is over; the test is repeated each frame.
        if (isThrowing || isRolling) return;
        isCutingTree = true;
        if (eng::Animator* a = animator.get()) a->crossFadeInFixedTime("CutTreeAnim", 0.1f);
        if (cutTreesTimerTween.isActive() && !cutTreesTimerTween.isComplete()) cutTreesTimerTween.kill();
        eng::Ref<Hero> self(this);
        // The cut lands 0.28 seconds into the swing. doCutTrees searches again from where the hero
        // stands by then, since walking goes on meanwhile.
        cutTreesTimerTween = eng::tweens()
                                 .delayedCall(kTreeCutDelay,
                                              [self] {
                                                  if (Hero* h = self.get()) h->doCutTrees();
                                              })
                                 .setUpdate(eng::TweenUpdate::Real);
        // The animation tag is first tested on the next frame, because the cross-fade has only
        // just been requested.
        return;
    }
    if (!getIsPlayingAnimTag("CutTreeAnimTag")) onCutTreeAnimEnd();
}

void Hero::doCutTrees() {
    if (HeroLinks::get().cutTree) HeroLinks::get().cutTree(transform().position(), kTreeCutDistance);
}

void Hero::onCutTreeAnimEnd() { isCutingTree = false; }

void Hero::updateFreeWoodCollect() {
    if (HeroLinks::get().updateFreeWoodCollect) HeroLinks::get().updateFreeWoodCollect(*this);
}

void Hero::updateShieldObjects() {
    if (HeroLinks::get().updateShieldObjects) HeroLinks::get().updateShieldObjects(*this);
}

// ---------------------------------------------------------------------------------------------
// Wood on the back

void Hero::initAvatar() {
    Character::initAvatar();
    // Forced, because the wood hangs on the spine bone of the avatar and has to be rebuilt on the
    // new one.
    initWoodOnBack(true);
}

void Hero::initWoodOnBack(bool force) {
    const GameSettings* cfg = GameSettings::config();
    const eng::SceneObject* wood = cfg ? cfg->baseWoodOnBackObject.get() : nullptr;
    if (!wood || (woodOnBackInited && !force)) return;
    eng::Animator* a = animator.get();
    eng::Transform* spine = a ? a->getBoneTransform(eng::HumanBone::Spine) : nullptr;
    // Leaving before anything is destroyed or marked as done lets a later call try again once a
    // spine exists.
    if (!spine) return;
    if (force && woodOnBackCont) eng::destroy(woodOnBackCont.get());
    woodsOnBackObjects.clear();
    woodOnBackInited = true;

    eng::SceneObject* cont = eng::SceneObject::create("WoodOnBackCont", spine);
    cont->transform().setLocalPose(Vec3(-0.3f, -0.278f, 0), Quat::euler(-7.377f, 90, 0));
    cont->setActive(true);
    woodOnBackCont = cont;

    // A throwaway copy is measured in world space to get the size of a piece. Extents are half
    // sizes, hence the doubling.
    eng::SceneObject* probe = eng::instantiate(wood);
    probe->setActive(true);
    const eng::Bounds b = SceneObjectHelper::getWorldBounds(probe);
    eng::destroyImmediate(probe);
    const float h = b.extents.y * 2, w = b.extents.x * 2;
    const float gap = cfg->woodOnBackGap;
    const float columnsX[3] = {0, -0.65f * w, 0.65f * w};
    // Slots fill the middle column bottom to top, then the two side columns, then the next stack
    // further back. With two rows, slots 0 and 1 are the middle column and slot 6 opens the second
    // stack.
    for (int s = 0; s < cfg->numWoodsStacksOnHeroBack; ++s)
        for (float x : columnsX)
            for (int r = 0; r < cfg->numWoodsInColOnHeroBack; ++r) {
                eng::SceneObject* slot = eng::instantiate(wood, &cont->transform());
                slot->transform().setLocalPosition(Vec3(x, float(r) * (gap + h), -float(s) * (gap + h)));
                slot->setActive(false);
                woodsOnBackObjects.emplace_back(slot);
            }
    for (size_t k = 0; k < woodsOnBackObjects.size(); ++k)
        if (eng::SceneObject* o = woodsOnBackObjects[k].get()) o->setActive(int(k) < numWoodsOnBack);
}

void Hero::addWoodOnBack(int n) {
    // The count is not limited by the slots: extra pieces are counted but not shown. It outlives a
    // rebuild of the slots, which shows the same number again.
    numWoodsOnBack += n;
    prevNumWoodsOnBack = numWoodsOnBack;
    for (size_t k = 0; k < woodsOnBackObjects.size(); ++k)
        if (eng::SceneObject* o = woodsOnBackObjects[k].get()) o->setActive(int(k) < numWoodsOnBack);
}

void Hero::removeWoodOnBack(int n) { addWoodOnBack(-n); }

eng::SceneObject* Hero::getTopBackWoodObject() const {
    if (woodsOnBackObjects.empty()) return nullptr;
    // The index is the count itself, so it is the first hidden slot: with 3 pieces shown in slots
    // 0 to 2, slot 3 is returned. A full back gives the last slot, and a negative count gives slot
    // 0.
    const size_t k = std::min(size_t(std::max(numWoodsOnBack, 0)), woodsOnBackObjects.size() - 1);
    return woodsOnBackObjects[k].get();
}

} // namespace tb
