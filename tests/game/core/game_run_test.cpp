// What one run of the game sets is gone in the next run of the same process, with no reset call:
// the state lives in the run, and the run goes with its engine.
#include "engine/loop/engine.h"
#include "game/characters/character.h"
#include "game/characters/character_links.h"
#include "game/characters/hero_links.h"
#include "game/core/game_run.h"
#include "game/level/game_controller.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/ui/win_fs.h"
#include <gtest/gtest.h>

using namespace tb;

namespace {
// Checks a set of defaults in two engines, one after the other, and overwrites them at the end of
// each pass, so the second pass fails if something of the first is left. This counter is at file
// scope and outlives both engines, yet it must read 7 again.
PerRun<int> s_counter{7};
}

TEST(GameRunTest, ASecondRunStartsFromEveryDeclaredDefault) {
    // Static, so the pointer handed out below stays valid through both runs.
    static LevelState level;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        // Created inside the loop body, so it is destroyed, and its run ends, before the next pass
        // builds another.
        eng::Engine engine{eng::EngineConfig{}};

        EXPECT_EQ(*s_counter, 7);
        EXPECT_FALSE(GameController::run().isDuelMode);
        EXPECT_EQ(GameController::run().throwPowerMultiplier, 1);
        EXPECT_EQ(WinFS::CURRENT_DIAMONDS_MULTIPLIER(), 2);
        EXPECT_TRUE(GameSettings::isFirstRun());
        EXPECT_TRUE(Character::allCharacters().empty());
        EXPECT_FALSE(CharacterLinks::superModeOn());
        EXPECT_FALSE(CharacterLinks::get().onGiantKill);
        EXPECT_FALSE(HeroLinks::get().throwFadeEffectObject);
        EXPECT_EQ(LevelLinks::current(), nullptr);
        EXPECT_FALSE(LevelLinks::get().onFSClose);

        *s_counter = 9;
        GameController::run().isDuelMode = true;
        GameController::run().throwPowerMultiplier = 3;
        WinFS::CURRENT_DIAMONDS_MULTIPLIER() = 4;
        GameSettings::isFirstRun() = false;
        Character::allCharacters().emplace_back();
        CharacterLinks::get().isSuperMode = [] { return true; };
        // An empty body will do: the next pass tests whether a hook is set and does not call it.
        CharacterLinks::get().onGiantKill = [] {};
        HeroLinks::get().throwFadeEffectObject = [] { return nullptr; };
        LevelLinks::get().level = [] { return &level; };
        LevelLinks::get().onFSClose = [] {};
        // Shows that the writes took effect; otherwise the second pass could succeed because
        // nothing had been stored.
        EXPECT_EQ(*s_counter, 9) << "a run reads back what it wrote";
        EXPECT_TRUE(CharacterLinks::superModeOn());
    }
}
