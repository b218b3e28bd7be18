// The win and fail screens: who opens them and when, their fade in real time, and the restart
// button that reloads the scene.
#include "../support/game_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/characters/character.h"
#include "game/ui/outcome_screens.h"

using namespace tb;
using tbtest::GameFixture;

namespace {

// The hero marks itself as the player once the base class has woken up, so that its death counts
// as a loss.
struct OutcomeHero : Character {
    void awake() override {
        Character::awake();
        setIsPlayer();
    }
};
// Registers the type, so that "OutcomeHero" in the level template can be created by name.
ENG_COMPONENT(OutcomeHero, 0);

struct OutcomeTest : GameFixture {
    // One layout with a hero and an enemy; `screens` replaces the fixture's outcome screens.
    void bootWith(const std::string& screens = tbtest::kOutcomeScreens) {
        content.write(
            "templates/Levels.json",
            R"({"templates": [{"name": "Level1", "components": [{"type": "LevelObject"}], "children": [
                          {"name": "Hero", "components": [{"type": "OutcomeHero"}]},
                          {"name": "Enemy", "position": [0, 0, 5], "components": [{"type": "Enemy"}]}]}]})");
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        std::string scene = tbtest::levelScene(1);
        // This relies on levelScene() holding kOutcomeScreens word for word. If it did not, find()
        // would return npos and replace() would throw std::out_of_range. With the default argument
        // the text is replaced by itself.
        scene.replace(scene.find(tbtest::kOutcomeScreens), std::string(tbtest::kOutcomeScreens).size(),
                      screens);
        content.write("scenes/Level.json", scene);
        boot();
        frames(1);
    }
    float alpha(OutcomeScreen* s) {
        auto* g = s->object()->getComponent<eng::CanvasGroup>();
        // -1 lies outside the range of an alpha, so a screen without a CanvasGroup cannot pass for
        // a faded one.
        return g ? g->alpha : -1;
    }
    // Gives null when no living entry has the name; the tests use the result directly and so need
    // their characters in the level.
    Character* named(const std::string& n) {
        for (auto& c : Character::allCharacters())
            if (c && c->object()->name == n) return c.get();
        return nullptr;
    }
};

} // namespace

TEST_F(OutcomeTest, ALossOpensTheFailScreenAndItsRestartReloadsTheLevel) {
    bootWith();
    EXPECT_FALSE(FailScreen::current()->object()->activeSelf()) << "hidden until asked";
    EXPECT_FALSE(WinScreen::IsActive());
    GameController::StartGame();
    named("Hero")->kill();
    // The fail screen is due between 0.65 and 0.75 s after the death.
    seconds(0.65);
    EXPECT_FALSE(FailScreen::IsActive());
    seconds(0.1);
    ASSERT_TRUE(FailScreen::IsActive());
    EXPECT_FALSE(WinScreen::IsActive());

    // The fade runs in real time, and opening an open screen again does not restart it.
    engine->time.timeScale = 0;
    // Game time stands still from here, so an alpha that rises can only be driven by real time.
    const float first = alpha(FailScreen::current());
    seconds(0.1);
    const float later = alpha(FailScreen::current());
    EXPECT_GT(later, first);
    // Called in the middle of the fade and compared before another frame runs: a fade begun again
    // would show as a lower alpha.
    FailScreen::Activate(true, {});
    EXPECT_FLOAT_EQ(alpha(FailScreen::current()), later);
    seconds(0.3);
    EXPECT_FLOAT_EQ(alpha(FailScreen::current()), 1);

    engine->time.timeScale = 1;
    ASSERT_TRUE(restartFromScreen());
    seconds(0.2);
    EXPECT_EQ(engine->scenes.loadCount(), 1) << "the button pulses before the restart";
    // The first load was the boot, so a count of 2 means exactly one reload.
    ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 1.5));
    EXPECT_EQ(GameSettings::curLevel(), 1);
    EXPECT_FALSE(FailScreen::IsActive()) << "the new scene's screen is closed";
}

TEST_F(OutcomeTest, AScreenWithoutARestartButtonOpensAndOffersNothing) {
    bootWith(R"({"name": "Screens", "components": [{"type": "Canvas"}], "children": [
        {"name": "WinScreen", "components": [{"type": "WinScreen"}],
         "children": [{"name": "Panel", "children": [{"name": "RestartBtn", "components": [{"type": "Button"}]}]}]}]})");
    // A win is shown much later than a loss: at 3.1 s the screen is open but only part of the way
    // through its fade.
    named("Enemy")->kill();
    seconds(3.1);
    ASSERT_TRUE(WinScreen::IsActive());
    EXPECT_GT(alpha(WinScreen::current()), 0) << "fading in";
    EXPECT_LT(alpha(WinScreen::current()), 1);
    eng::Button* deep = engine->world.findObjectOfType<eng::Button>();
    ASSERT_NE(deep, nullptr);
    deep->click(); // not a direct child: no restart
    // As long as the loss test allows for its reload, so a restart set off by the click would have
    // shown by now.
    seconds(1.5);
    EXPECT_EQ(engine->scenes.loadCount(), 1);
}
