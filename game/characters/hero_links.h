#pragma once
// Calls from the hero into the parts of the level built by other subsystems: trees and free wood,
// shields, super mode and the throw fade effect of the heads-up display. Each of those types fills
// its entries when it comes to life; an empty entry means the feature is not in the level, and the
// hero behaves as it would without it. Links and seams: docs/seams.md.
#include "engine/math/vec.h"
#include "engine/scene/object.h"
#include "game/core/game_run.h"
#include <functional>

namespace eng {
class SceneObject;
}

namespace tb {

class Character;
class Hero;

struct HeroLinks {
    // This run's links (a member of GameRun: a new run starts with every entry empty).
    static HeroLinks& get() { return *s_links; }

    // Trees (Tree.allTrees): whether a tree with trunks left stands within `maxDist` (horizontal) of
    // `pos`, and cutting the first such tree once.
    std::function<bool(eng::Vec3 pos, float maxDist)> hasTreeToCut;
    std::function<void(eng::Vec3 pos, float maxDist)> cutTree;

    // Free wood lying about (FreeWood.allFreeWood): the per-frame collection onto the hero's back.
    std::function<void(Hero& hero)> updateFreeWoodCollect;
    // Shields waiting for wood (ShieldObject.allShieldObjects): the per-frame build.
    std::function<void(Hero& hero)> updateShieldObjects;

    // Super mode: the damage factor of the hero's throws while it is on (SuperMode.current).
    std::function<float()> superModeDamageMultiplier;

    // The heads-up display's throw fade effect object (GameHUD), or null.
    std::function<eng::SceneObject*()> throwFadeEffectObject;

private:
    static PerRun<HeroLinks> s_links;
};
inline PerRun<HeroLinks> HeroLinks::s_links;

} // namespace tb
