#pragma once
// A tower that, once built, fires cannonballs on a timer at the hero's current opponent along a
// ballistic arc launched at 35 degrees. The cannonball template sits at the muzzle, hidden.
#include "game/core/gs_min_max_float.h"
#include "game/objects/tower.h"
#include <optional>

namespace tb {

class TowerCannon : public Tower {
public:
    // Authored.
    eng::Ref<eng::SceneObject> baseCannonball;
    GSMinMaxFloat firstShootDelay{1, 1.5f};
    GSMinMaxFloat shotsTimeInterval{5, 7};

    // Run-time.
    float timeToNextShoot = 0;

    static void reflect(eng::ComponentReflector& r);

    void start() override;
    void buildThisTower() override;
    void update() override;
    // Sets the next shot's time and fires a ball at the hero's opponent; a shot that cannot reach
    // (no opponent, or a target on or above the launch line) is skipped.
    virtual void shoot();

    // The launch velocity from `source` that lands on `target` when launched `angle` degrees above
    // the horizontal under the physics gravity; none when no such arc exists.
    static std::optional<eng::Vec3> calcBallisticVelocityVector(eng::Vec3 source, eng::Vec3 target,
                                                                float angle);

    static constexpr float kLaunchAngle = 35;
};

} // namespace tb
