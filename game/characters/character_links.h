#pragma once
// Calls from the fighter core into the types built on top of it: the hero, enemies, super mode,
// grow triggers, the fatality finisher and the giant hats. Each of those types fills its entries
// when it comes to life; an empty entry means the feature is not in the game (super mode off, no
// hero, no finisher), which is how the core behaves without them. Links and seams: docs/seams.md.
#include "engine/physics/collider.h"
#include "engine/scene/object.h"
#include <functional>
#include <string>

namespace tb {

class Character;

struct CharacterLinks {
    // The live hero (Hero.current) and its growth level (1 is normal size).
    static inline eng::Ref<Character> hero;
    static inline std::function<int(const Character& hero)> heroSize;

    // Super mode: whether it is on, the throw power factor while on, and the hero's throw notice.
    static inline std::function<bool()> isSuperMode;
    static inline std::function<float()> superModeThrowPowerCoef;
    static inline std::function<void()> onHeroThrow;

    // The hero revived: every enemy resets (Enemy.onHeroRevive).
    static inline std::function<void()> onHeroRevive;

    // The fighter walked into a grow trigger's controller (GrowHeroTrigger.checkHitHero).
    static inline std::function<void(eng::Collider& touched, Character& walker)> onControllerHitGrowTrigger;

    // A giant on a fatality level: whether it carries a finisher (FatalityBase), and turning it on.
    static inline std::function<bool(const Character& giant)> hasFatalityFinisher;
    static inline std::function<void(Character& giant)> activateFatalityFinisher;

    // A giant died (GiantHats.OnGiantKill).
    static inline std::function<void()> onGiantKill;

    // The screens: an information window by its activation id (InformWindow.ShowInformByID), and the
    // giant's lives left, in percent, on the heads-up display (UIManager.setGiantLifesPerc).
    static inline std::function<void(const std::string& activationID)> showInform;
    static inline std::function<void(float percent)> setGiantLifesPerc;

    static Character* currentHero() { return hero.get(); }
    static int currentHeroSize() {
        Character* h = hero.get();
        return h && heroSize ? heroSize(*h) : 1;
    }
    static bool superModeOn() { return isSuperMode && isSuperMode(); }
    // Forgets every entry (tests, engine restarts).
    static void reset() {
        hero.reset();
        heroSize = nullptr;
        isSuperMode = nullptr;
        superModeThrowPowerCoef = nullptr;
        onHeroThrow = nullptr;
        onHeroRevive = nullptr;
        onControllerHitGrowTrigger = nullptr;
        hasFatalityFinisher = nullptr;
        activateFatalityFinisher = nullptr;
        onGiantKill = nullptr;
        showInform = nullptr;
        setGiantLifesPerc = nullptr;
    }
};

} // namespace tb
