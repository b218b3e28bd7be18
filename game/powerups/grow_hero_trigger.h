#pragma once
// A small figure standing in a level that makes the hero grow by one size step when the hero
// touches it; the figure then shrinks away. Until then it faces the living giant and dodges thrown
// objects whose line of flight passes close to it, by rolling or running in a random direction. It
// wears the hero's skin. Its avatar is decoration only: joints, bodies and colliders below the
// animator are removed. A trigger volume and a character controller on the root are what the hero
// touches; the controller moves the figure in a dodge and lets bodies pass through.
#include "engine/anim/animator.h"
#include "engine/core/schema_fwd.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/component.h"
#include "engine/tween/tween_service.h"
#include "game/core/game_run.h"

namespace tb {

class GrowHeroTrigger : public eng::Component {
public:
    // Staggers the dodge checks of up to ten figures over different frames; cycles 0..9.
    static int& curTimerOffsetIdx() { return *s_curTimerOffsetIdx; }

    // Authored.
    float gravity = 9.8f;
    std::shared_ptr<const eng::AnimatorController> animatorController; // unset: the avatar's own
    float timeCheckAvoidInterval = 0.1f;
    float avoidCheckRadius = 2.5f;

    // Run-time.
    eng::Ref<eng::CharacterController> controller;
    float timeToCheckAvoid = 0;
    int floorLayer = -1;
    bool isAvoiding = false;
    bool isAvoidRunAnim = false;
    eng::Vec3 rollStartPos;
    eng::Vec3 rollDir;
    eng::Tween rollTweener;

    eng::Animator* animator() const { return m_animator.get(); }
    bool activated() const { return m_activated; }

    // The hero (on `testObj` or its nearest ancestor) takes the figure: it grows and the figure
    // shrinks away. Nothing for anything else, or once taken.
    void checkHitHero(eng::SceneObject* testObj);
    // The hero skin at `avatarIdx` of the settings' hero avatars; nothing for an index without one.
    void changeAvatar(int avatarIdx);
    void changeAvatar(const eng::SceneObject* baseAvatar);

    // ---- Overridable operations ----
    virtual void initAvatar();
    virtual void checkAvoid();
    virtual void avoidHit();
    virtual void rollUpdate(float time);
    virtual void onRollAnimEnd();

    // Turns about the vertical axis to face the first living giant.
    void setLook();

    static void reflect(eng::ComponentReflector& r);
    void awake() override;
    void update() override;
    void onDestroy() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onCollisionEnter(const eng::Collision& c) override;
    void onControllerColliderHit(const eng::ControllerColliderHit& hit) override;

private:
    void pickRollDir();

    eng::Ref<eng::Animator> m_animator;
    bool m_activated = false;
    float m_rollT = 0; // the dodge tween's value
    static inline PerRun<int> s_curTimerOffsetIdx{0};
};

} // namespace tb
