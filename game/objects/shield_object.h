#pragma once
// A wall placed in a level, hidden until the hero raises it with wood from its back. Standing, it
// absorbs throw objects: each counted hit takes lives, its damage-state pieces (the children of its
// child "DamageStates", the last child first) disappear one by one as lives fall, and at zero lives
// it is destroyed. The hero's side of building lives here too.
#include "engine/core/schema_fwd.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "game/core/game_run.h"
#include <vector>

namespace tb {

class Hero;

class ShieldObject : public eng::Component {
public:
    // Every live shield in creation order.
    static std::vector<eng::Ref<ShieldObject>>& allShieldObjects() { return *s_allShieldObjects; }

    // Authored.
    int numWoodsToActivate = 1;
    float lifes = 1;
    bool isActive = false; // start state; an inactive shield is hidden
    bool useActivationAnimFromHeroBack = false;
    bool randomRotYOnInit = false;

    // Run-time.
    std::vector<eng::Ref<eng::SceneObject>> damageStateObjects;
    float initLifes() const { return m_initLifes; }

    static void reflect(eng::ComponentReflector& r);

    // Creation hook: registers, hides an inactive shield, finds the damage states.
    void awake() override;
    void onDestroy() override;
    void onCollisionEnter(const eng::Collision& collision) override;

    // Raises the shield, out of `activateWoodObject` (the top wood slot of the hero's back) when it
    // animates from there; nothing when already raised.
    void activate(eng::SceneObject* activateWoodObject);
    void recieveDamage(float damage);
    void kill();

    // The hero's per-frame building: shields within kBuildDistance (horizontally) that its wood
    // pays for, the later-registered first.
    static void updateHeroShields(Hero& hero);

    static constexpr float kBuildDistance = 1.5f;
    // A throw object that is not flying must hit faster than this (squared relative speed) to count.
    static constexpr float kMinRestingHitSpeedSq = 95;

private:
    float m_initLifes = 1;
    static inline PerRun<std::vector<eng::Ref<ShieldObject>>> s_allShieldObjects;
};

} // namespace tb
