// A second run of the app in the same process starts from the first run's class-wide defaults.
#include "game/characters/character_links.h"
#include "game/characters/hero_links.h"
#include "game/level/game_controller.h"
#include "game/level/run_state.h"
#include "game/settings/level_state.h"
#include <gtest/gtest.h>

using namespace tb;

// Sets every mode and hook to something other than its default, since a field left alone would
// pass even if the reset forgot it. A new class-wide field or hook needs a line on both sides of
// resetRunState().
TEST(RunStateTest, ResetForgetsModesAndEveryFilledHook) {
    GameController::run.isDuelMode = GameController::run.useRolls = GameController::run.wasInterstitial =
        true;
    GameController::run.throwPowerMultiplier = 3;
    CharacterLinks::isSuperMode = [] { return true; };
    CharacterLinks::heroSize = [](const Character&) { return 4; };
    CharacterLinks::onGiantKill = [] {};
    HeroLinks::throwFadeEffectObject = [] { return nullptr; };
    // Static, so the hook's lambda can use it without a capture. With gameStarted true, started()
    // would return true if the hook survived.
    static LevelState level;
    level.gameStarted = true;
    LevelLinks::level = [] { return &level; };
    LevelLinks::onFSClose = [] {};
    LevelLinks::diamondsChanged = [] {};

    resetRunState();

    EXPECT_FALSE(GameController::run.isDuelMode);
    EXPECT_FALSE(GameController::run.useRolls);
    EXPECT_FALSE(GameController::run.wasInterstitial);
    EXPECT_EQ(GameController::run.throwPowerMultiplier, 1);
    // The helpers superModeOn(), current() and started() must cope with an empty hook, answering
    // false or null instead of calling it.
    EXPECT_FALSE(CharacterLinks::superModeOn());
    EXPECT_FALSE(CharacterLinks::heroSize);
    EXPECT_FALSE(CharacterLinks::onGiantKill);
    EXPECT_FALSE(HeroLinks::throwFadeEffectObject);
    EXPECT_EQ(LevelLinks::current(), nullptr);
    EXPECT_FALSE(LevelLinks::started());
    EXPECT_FALSE(LevelLinks::onFSClose);
    EXPECT_FALSE(LevelLinks::diamondsChanged);
}
