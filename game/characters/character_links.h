#pragma once
// Calls from the fighter core into the types built on top of it: the hero, enemies, super mode,
// grow triggers, the fatality finisher and the giant hats. Each of those types fills its entries
// when it comes to life; an empty entry means the feature is not in the game (super mode off, no
// hero, no finisher), which is how the core behaves without them. Links and seams: docs/seams.md.
#include "engine/physics/collider.h"
#include "engine/scene/object.h"
#include "game/core/game_run.h"
#include <functional>
#include <string>

namespace tb {

class Character;

struct CharacterLinks {
    // This run's links (a member of GameRun: a new run starts with every entry empty).
    static CharacterLinks& get() { return *s_links; }

    // The live hero (Hero.current) and its growth level (1 is normal size).
    eng::Ref<Character> hero;
    std::function<int(const Character& hero)> heroSize;

    // Super mode: whether it is on, the throw power factor while on, and the hero's throw notice.
    std::function<bool()> isSuperMode;
    std::function<float()> superModeThrowPowerCoef;
    std::function<void()> onHeroThrow;

    // The hero revived: every enemy resets (Enemy.onHeroRevive).
    std::function<void()> onHeroRevive;

    // The fighter walked into a grow trigger's controller (GrowHeroTrigger.checkHitHero).
    std::function<void(eng::Collider& touched, Character& walker)> onControllerHitGrowTrigger;

    // A giant on a fatality level: whether it carries a finisher (FatalityBase), and turning it on.
    std::function<bool(const Character& giant)> hasFatalityFinisher;
    std::function<void(Character& giant)> activateFatalityFinisher;

    // A giant died (GiantHats.OnGiantKill).
    std::function<void()> onGiantKill;

    // The screens: an information window by its activation id (InformWindow.ShowInformByID), and the
    // giant's lives left, in percent, on the heads-up display (UIManager.setGiantLifesPerc).
    std::function<void(const std::string& activationID)> showInform;
    std::function<void(float percent)> setGiantLifesPerc;

    static Character* currentHero() { return get().hero.get(); }
    static int currentHeroSize() {
        const CharacterLinks& links = get();
        Character* h = links.hero.get();
        return h && links.heroSize ? links.heroSize(*h) : 1;
    }
    static bool superModeOn() {
        const auto& on = get().isSuperMode;
        return on && on();
    }

private:
    static PerRun<CharacterLinks> s_links;
};
inline PerRun<CharacterLinks> CharacterLinks::s_links;

} // namespace tb
