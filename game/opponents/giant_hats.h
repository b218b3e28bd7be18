#pragma once
// The hat holder of a level: worn on the head of the level's first giant, showing the hat chosen in
// the shop (the settings' `giantHats` by index), knocked off away from the hero when a giant dies.
// Worn, the hat's colliders are off and the holder's body is kinematic; flying, the holder and its
// hat are on physics layer 16, which passes through the default layer for 3 s. The flight switches
// collisions between layers 0 and 16 off for the whole physics scene; the holder gives the pair its
// earlier setting back when it goes with the level's scene, so later levels (which may put scenery
// on layer 16) collide as authored.
#include "engine/core/schema_fwd.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <optional>
#include <vector>

namespace tb {

class GiantHats : public eng::Component {
public:
    static constexpr int kFlyingLayer = 16;
    static constexpr float kFlyThroughSec = 3;

    static GiantHats* current() { return s_current->get(); }

    eng::Ref<eng::Rigidbody> body;
    std::vector<eng::Ref<eng::Collider>> disabledColliders;

    // Both forward to the live holder, when there is one.
    static void ActivateHat(int idx);
    static void OnGiantKill();

    // Shows the settings' hat at `idx`, every other child hidden; an index outside the hats
    // shows none.
    void activateHat(int idx);
    void onGiantKill();

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector&) {}

private:
    void restoreColliders();
    // The pair's setting before this holder's first flight; unset until then.
    std::optional<bool> m_layerPairIgnoredBefore;
    static inline PerRun<eng::Ref<GiantHats>> s_current;
};

} // namespace tb
