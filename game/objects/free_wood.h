#pragma once
// A loose wood piece that the hero can collect onto its back (thrown out of a cut tree). The
// hero's side of collecting lives here too: pieces near the hero fly into the free back slots, and
// once those are full they slide to the hero's feet and only count.
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <vector>

namespace tb {

class Hero;

class FreeWood : public eng::Component {
public:
    // Every live piece in creation order.
    static std::vector<eng::Ref<FreeWood>>& allFreeWood() { return *s_allFreeWood; }

    bool collected = false;

    // Creation hook: registers the piece.
    void awake() override;
    void onDestroy() override;
    // Once only: the piece loses its body and its colliders, so the hero can carry it along.
    void onCollected();

    // The hero's per-frame collecting of the pieces lying within kCollectDistance (horizontally).
    static void updateHeroCollect(Hero& hero);

    static constexpr float kCollectDistance = 2;
    static constexpr float kSlotFlySpeed = 7;    // units per second of the fly into a back slot
    static constexpr float kSlideSpeed = 10;     // units per second of a piece sliding to the hero
    static constexpr float kSlideArrival = 0.2f; // a sliding piece this close has arrived

private:
    static inline PerRun<std::vector<eng::Ref<FreeWood>>> s_allFreeWood;
};

} // namespace tb
