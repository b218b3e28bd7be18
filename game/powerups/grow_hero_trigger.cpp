/*
 * Runs a figure through three states: standing and facing a giant, dodging, and taken. update
 * counts down to checkAvoid, which may start avoidHit; from there a tween drives rollUpdate on
 * physics steps until onRollAnimEnd returns the figure to standing. Touches arrive through several
 * callbacks and a link from the fighter code, and all of them end in checkHitHero. isAvoiding
 * keeps dodges from overlapping, and m_activated, once set, stops the facing, the checks and the
 * movement for good.
 */
#include "game/powerups/grow_hero_trigger.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/characters/character_links.h"
#include "game/characters/hero.h"
#include "game/characters/throw_object.h"
#include "game/core/replace_avatar.h"
#include "game/settings/game_settings.h"
#include "game/settings/powerups_report.h"

namespace tb {

using eng::Quat;
using eng::Vec3;

ENG_COMPONENT(GrowHeroTrigger, 0);

void GrowHeroTrigger::reflect(eng::ComponentReflector& r) {
    r.field("gravity", &GrowHeroTrigger::gravity)
        .field("animatorController", &GrowHeroTrigger::animatorController)
        .field("timeCheckAvoidInterval", &GrowHeroTrigger::timeCheckAvoidInterval)
        .field("avoidCheckRadius", &GrowHeroTrigger::avoidCheckRadius);
}

namespace {

constexpr float kDodgeSeconds = 0.7f;
constexpr float kMinDodgeSpeed = 4;

template <class T> void destroyAllBelow(eng::SceneObject* root) {
    for (T* c : root->getComponentsInChildren<T>(true))
        eng::destroyImmediate(c);
}

} // namespace

void GrowHeroTrigger::awake() {
    initAvatar();
    floorLayer = eng::Engine::current().content.layers().nameToLayer("Floor");
    controller = getComponent<eng::CharacterController>();
    if (eng::CharacterController* cc = controller.get()) cc->setDetectCollisions(false);
    // With an interval of 0.1 the first figure makes its first check after 0.1 s, the second after
    // 0.2 s, the tenth after 1 s, and the eleventh starts again at 0.1 s. Later checks follow at
    // the plain interval. An interval of zero leaves the timer at 0, and update then makes no
    // checks.
    timeToCheckAvoid = timeCheckAvoidInterval * float(1 + curTimerOffsetIdx());
    curTimerOffsetIdx() = (curTimerOffsetIdx() + 1) % 10;
    setLook();

    // The hero's own capsule touching the figure's capsule reaches it through the fighter core.
    CharacterLinks::get().onControllerHitGrowTrigger = [](eng::Collider& touched, Character& walker) {
        // A touched collider without a figure is ignored here, and a walker that is not the hero
        // is turned away by checkHitHero.
        if (auto* g = touched.getComponent<GrowHeroTrigger>()) g->checkHitHero(walker.object());
    };
}

// The dodge tween's callbacks use `this`, so it must not outlive the component.
void GrowHeroTrigger::onDestroy() { rollTweener.kill(); }

// ---------------------------------------------------------------------------------------------
// Avatar

void GrowHeroTrigger::initAvatar() {
    // Runs at awake and again after each change of skin. On the first run without an authored
    // controller the avatar's own is remembered, so later skins play the same animations.
    eng::Animator* a = getComponentInChildren<eng::Animator>(true);
    m_animator = a;
    if (!a) return;
    if (animatorController)
        a->controller = animatorController;
    else
        animatorController = a->controller;
    // A random starting point keeps several figures from idling in step.
    a->play("Idle", 0, eng::random().value());
    eng::SceneObject* avatar = a->object();
    // Joints go first, as they refer to the bodies removed next.
    destroyAllBelow<eng::CharacterJoint>(avatar);
    destroyAllBelow<eng::Rigidbody>(avatar);
    destroyAllBelow<eng::Collider>(avatar);
}

void GrowHeroTrigger::changeAvatar(int avatarIdx) {
    const GameSettings* cfg = GameSettings::config();
    // The negative test must come before the cast, which would turn -1 into a huge index. With 5
    // templates, 0 to 4 pass; an empty entry is caught by the overload below.
    if (avatarIdx < 0 || !cfg || size_t(avatarIdx) >= cfg->heroAvatarsTemplates.size()) return;
    changeAvatar(cfg->heroAvatarsTemplates[size_t(avatarIdx)].get());
}

void GrowHeroTrigger::changeAvatar(const eng::SceneObject* baseAvatar) {
    eng::Animator* cur = m_animator.get();
    if (!baseAvatar || !cur) return;
    replaceAvatar(*cur->object(), *baseAvatar);
    // The new avatar brings its own animator and physics parts, so it has to be looked up and
    // stripped like the first.
    initAvatar();
}

// ---------------------------------------------------------------------------------------------
// Facing the giant and dodging

void GrowHeroTrigger::update() {
    if (m_activated) return; // taken: it only shrinks away
    if (timeToCheckAvoid > 0) {
        timeToCheckAvoid -= eng::time().deltaTime;
        if (timeToCheckAvoid <= 0) checkAvoid();
    }
    // Tested after the check, since that may just have started a dodge whose heading must not be
    // overwritten.
    if (!isAvoiding) setLook();
}

void GrowHeroTrigger::setLook() {
    for (const eng::Ref<Character>& ref : Character::allCharacters()) {
        const Character* c = ref.get();
        if (!c || !c->isGiant || c->isDead) continue;
        eng::Transform& t = transform();
        Vec3 at = c->transform().position();
        // Using the figure's own height keeps the turn level, however tall the giant is. With no
        // living giant the rotation stays as it was.
        at.y = t.position().y;
        t.setRotation(Quat::lookRotation(at - t.position()));
        return;
    }
}

void GrowHeroTrigger::checkAvoid() {
    timeToCheckAvoid = timeCheckAvoidInterval;
    if (isAvoiding) return;
    const float r = avoidCheckRadius;
    // The sphere's centre is raised by half its radius, 1.25 units for the default 2.5.
    const Vec3 centre = transform().position() + Vec3(0, r / 2, 0);
    for (const eng::Ref<ThrowObject>& ref : ThrowObject::AllThrowObjects()) {
        const ThrowObject* t = ref.get();
        const eng::Rigidbody* body = t ? t->body.get() : nullptr;
        if (!body || body->isKinematic()) continue;
        const Vec3 v = body->velocity();
        // Skips slow or resting objects, and also ensures that the velocity normalized below is
        // not zero.
        if (v.length() < kMinDodgeSpeed) continue;
        // The whole line through the body along its flight, both ways, against a sphere of radius r.
        const Vec3 rel = body->transform().position() - centre;
        const Vec3 d = v.normalized();
        const float b = Vec3::dot(rel, d);
        const float c = Vec3::dot(rel, rel) - r * r;
        // This is the discriminant of the line and sphere equation; above zero the line cuts the
        // sphere. For r = 2.5 and a body 10 units away whose line passes 2 to the side, b = -10
        // and c = 104 - 6.25 = 97.75, giving 400 - 391 = 9: dodge. Passing 3 to the side gives 400
        // - 411 = -11: stay.
        if (4 * b * b - 4 * c > 0) {
            avoidHit();
            return;
        }
    }
}

void GrowHeroTrigger::pickRollDir() {
    const Vec3 f = Quat::euler(0, eng::random().range(0.0f, 360.0f), 0) * transform().forward();
    // Flattened so that the heading is level and rollUpdate alone decides the vertical movement.
    rollDir = Vec3(f.x, 0, f.z).normalized();
    transform().setRotation(Quat::lookRotation(rollDir));
}

void GrowHeroTrigger::avoidHit() {
    eng::Animator* a = m_animator.get();
    eng::CharacterController* cc = controller.get();
    if (isAvoiding || !a || !cc) return;
    isAvoiding = true;
    cc->setEnabled(true);
    pickRollDir();
    isAvoidRunAnim = eng::random().value() > 0.5f;
    a->play(isAvoidRunAnim ? "RunAnim" : "RollAnim", 0, 0);
    rollStartPos = transform().position();
    rollTweener.kill();
    // The tween reads its start from m_rollT, which the previous dodge left at 1.
    m_rollT = 0;
    rollTweener = eng::tweens()
                      .to(
                          object(), [this] { return m_rollT; },
                          [this](float v) {
                              m_rollT = v;
                              rollUpdate(v);
                          },
                          1.0f, kDodgeSeconds)
                      .setEase(eng::Ease::Linear)
                      .setUpdate(eng::TweenUpdate::Physics)
                      .onComplete([this] { onRollAnimEnd(); });
}

// Ignores the tween's value and moves by one physics step per call, so it relies on the tween's
// physics update mode. At 0.02 s and speed 6 that is 0.12 units, about 4.2 over a whole dodge.
void GrowHeroTrigger::rollUpdate(float) {
    eng::CharacterController* cc = controller.get();
    if (m_activated || !cc) return;
    const GameSettings* cfg = GameSettings::config();
    const float dt = eng::time().fixedDeltaTime;
    const Vec3 step = rollDir * ((cfg ? cfg->rollMoveSpeed : 6.0f) * dt);
    // The downward part is a strong constant push, not a built-up fall: 1000 * 9.8 * 0.02 * 0.02 =
    // 3.92 units per step, which holds the figure on the floor.
    cc->move(Vec3(step.x, dt * (-1000 * gravity * dt), step.z));
}

void GrowHeroTrigger::onRollAnimEnd() {
    // Makes a call outside a dodge harmless to the idle animation.
    if (!isAvoiding) return;
    isAvoiding = false;
    if (eng::Animator* a = m_animator.get()) a->crossFadeInFixedTime("Idle", 0.15f, 0, eng::random().value());
    setLook();
}

void GrowHeroTrigger::onControllerColliderHit(const eng::ControllerColliderHit& hit) {
    eng::SceneObject* other = hit.collider ? hit.collider->object() : nullptr;
    if (other) checkHitHero(other);
    if (!other || !isAvoiding || !isAvoidRunAnim) return;
    const bool pushable = hit.rigidbody && !hit.rigidbody->isKinematic();
    // The push in rollUpdate keeps touching the floor, which would otherwise change the heading at
    // each step. Characters and movable bodies do not count as walls either, and a rolling figure
    // keeps its direction whatever it meets.
    if (other->layer() == floorLayer || other->getComponent<Character>() || pushable) return;
    pickRollDir(); // ran into a wall: off another way
}

// ---------------------------------------------------------------------------------------------
// Being taken

void GrowHeroTrigger::onTriggerEnter(eng::Collider& other) { checkHitHero(other.object()); }

void GrowHeroTrigger::onCollisionEnter(const eng::Collision& c) { checkHitHero(c.object()); }

void GrowHeroTrigger::checkHitHero(eng::SceneObject* testObj) {
    if (m_activated || !testObj) return;
    Hero* hero = testObj->getComponentInParent<Hero>();
    if (!hero) return;
    // Set before the hero grows, because one touch can be reported by more than one callback and
    // must count once.
    m_activated = true;
    ++PowerupsReport::counts().growFiguresTaken;
    hero->growUp();
    // The callback holds a reference and not `this`, so it can find out whether the object still
    // exists 0.2 s later.
    eng::Ref<eng::SceneObject> self(object());
    eng::tweens().scale(transform(), 0.01f, 0.2f).setEase(eng::Ease::OutQuad).onComplete([self] {
        if (eng::SceneObject* o = self.get()) o->setActive(false);
    });
}

} // namespace tb
