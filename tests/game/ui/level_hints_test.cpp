/*
 * Builds small scenes from JSON text, runs them in the engine and checks what the player sees
 * about levels: two opening hints, a bar with level numbers and a level switcher. The content and
 * the saved values are written before boot(), because the game reads them as it starts; the checks
 * follow after at least one frame. Table tests call fresh() before each row, so that nothing saved
 * by one row decides the next. Reloading the scene within a run is what tells state that lives
 * with a scene from state that lives with the launch or in the store.
 */
#include "../support/game_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/core/scene_object_helper.h"
#include "game/ui/level_progress_bar.h"
#include "game/ui/rolls_tutor.h"
#include "game/ui/tutorial.h"
#include <climits>

namespace {

using namespace tbtest;

// The rolling hint is tied to level 3 here, so the tests use 2 and 4 as its neighbours on either
// side.
const char* kHints = R"({"name": "HintsCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Tutorial", "components": [{"type": "Tutorial"}]},
    {"name": "RollsTutor", "components": [{"type": "RollsTutor", "showLevel": 3}]}]})";

struct HintsFixture : GameFixture {
    // Reloads the scene on `level`, as a restart or a level jump does.
    void reloadOn(int level) {
        // The level is set before the load, so that the objects of the new scene already find it
        // when they come up.
        tb::GameSettings::setCurLevel(level);
        // A failed ASSERT leaves this helper only, and GoogleTest allows it only in functions that
        // return void.
        ASSERT_TRUE(engine->scenes.loadSceneNow("Level"));
        frames(1);
    }
    // Searched again on each call, so after reloadOn() it gives the object of the new scene and
    // not a pointer into the old one.
    eng::SceneObject* hint(const char* name) {
        return tb::SceneObjectHelper::getChildByName(root("HintsCanvas"), name);
    }
};

// The overlay is decided anew for each loaded screen. In the row {0, 3, 1} the first launch opens
// on level 3 without it, and the reload on level 1 still shows it. In {1, 7, 7} the second launch
// shows it even on level 7, but only until the reload.
TEST_F(HintsFixture, TheTutorialShowsOnTheFirstTwoLevelsOfTheFirstLaunchAndTheFirstScreenOfTheSecond) {
    // Launches before this one (the settings count this one), the level of the first screen, the
    // level of the reloaded screen, and whether the overlay shows on each.
    const struct {
        int earlierLaunches, level, reloadLevel;
        bool first, reloaded;
    } cases[] = {
        {0, 1, 1, true, true},  {0, 2, 2, true, true},  {0, 3, 1, false, true},
        {1, 7, 7, true, false}, {1, 1, 1, true, false}, {2, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        fresh();
        writeContent(8, 1, "", kHints);
        preset("SessionIdx", c.earlierLaunches);
        preset("Level", c.level);
        boot();
        frames(1);
        // The static answer and the object's own switch are checked side by side, because they
        // could drift apart.
        EXPECT_EQ(tb::Tutorial::IsActive(), c.first) << c.earlierLaunches << " " << c.level;
        EXPECT_EQ(hint("Tutorial")->activeSelf(), c.first) << c.earlierLaunches << " " << c.level;
        // The run goes on, so the launch count stays the same and only the level and the place of
        // the screen within the launch change.
        reloadOn(c.reloadLevel);
        EXPECT_EQ(tb::Tutorial::IsActive(), c.reloaded) << c.earlierLaunches << " reload " << c.reloadLevel;
    }
}

TEST_F(HintsFixture, StartingTheLevelFadesTheTutorialOut) {
    writeContent(3, 1, "", kHints);
    boot();
    frames(1);
    ASSERT_TRUE(tb::Tutorial::IsActive());
    tb::GameController::current()->startGame();
    // The two waits bracket the fade: it is still running after 0.15 s and must be over after 0.4
    // s.
    seconds(0.15);
    EXPECT_TRUE(tb::Tutorial::current()->isClosing);
    EXPECT_TRUE(hint("Tutorial")->activeSelf()) << "still fading";
    seconds(0.25);
    EXPECT_FALSE(tb::Tutorial::IsActive());
    EXPECT_FALSE(tb::Tutorial::current()->isClosing);
    EXPECT_FALSE(hint("Tutorial")->activeSelf());
    // The fade lowers the alpha, and the object is then switched off. An alpha left at 0 would
    // keep the overlay invisible when it is switched on again.
    EXPECT_FLOAT_EQ(hint("Tutorial")->getComponent<eng::CanvasGroup>()->alpha, 1)
        << "ready for the next opening";
}

TEST_F(HintsFixture, TheRollingHintShowsOnceOnItsLevelAndGoesAtTheFirstTouch) {
    const struct {
        int level;
        bool shownBefore, visible;
    } cases[] = {{3, false, true}, {3, true, false}, {2, false, false}, {4, false, false}};
    for (const auto& c : cases) {
        fresh();
        writeContent(4, 1, "", kHints);
        preset("Level", c.level);
        if (c.shownBefore) preset(tb::RollsTutor::kShowedKey, 1);
        boot();
        frames(1);
        EXPECT_EQ(hint("RollsTutor")->activeSelf(), c.visible) << c.level << " " << c.shownBefore;
        // Showing the hint writes the key, and a visit to level 2 or 4 does not. Passing other
        // levels therefore does not use up the one showing.
        EXPECT_EQ(store().hasKey(tb::RollsTutor::kShowedKey), c.visible || c.shownBefore) << c.level;
    }

    // Shown on level 3: the first touch takes it away, and a reload of level 3 does not bring it back.
    fresh();
    writeContent(4, 1, "", kHints);
    preset("Level", 3);
    boot();
    frames(2);
    ASSERT_TRUE(hint("RollsTutor")->activeSelf());
    engine->input.queuePointerDown({500, 500});
    frames(1);
    EXPECT_FALSE(hint("RollsTutor")->activeSelf());
    // The reload builds a new hint object, so it can stay hidden only through something that
    // outlives the scene, such as the key written at the first showing.
    reloadOn(3);
    EXPECT_FALSE(hint("RollsTutor")->activeSelf());
}

// The bar with its numbers and icon; `markers` adds the travel markers at x -300 and 200.
std::string levelBar(bool markers) {
    // The first piece leaves the bar's list of children open, the markers join it with a leading
    // comma, and the last piece closes the bar and the canvas. Without markers the limits come
    // from the line: 600 wide around x 100 gives -200 to 400.
    return std::string(R"({"name": "BarCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "LevelProgressBar", "components": [{"type": "RectTransform"}, {"type": "LevelProgressBar"}], "children": [
            {"name": "Level1TXT", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "Level2TXT", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "ProgressLine", "components": [{"type": "RectTransform", "sizeDelta": [600, 40], "anchoredPosition": [100, 0]}]},
            {"name": "ProgressIcon", "components": [{"type": "RectTransform", "sizeDelta": [60, 60], "anchoredPosition": [0, 25]}]})") +
           (markers ? R"(,
            {"name": "ProgressIconLeftPos", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0]}]},
            {"name": "ProgressIconRightPos", "components": [{"type": "RectTransform", "anchoredPosition": [200, 0]}]})"
                    : "") +
           "]}]}";
}

// The icon starts at x 0, which is the middle in neither row: -300 and 200 give -50, -200 and 400
// give 100. A bar that left the icon alone would fail both.
TEST_F(GameFixture, TheLevelBarShowsThisAndTheNextLevelAndRestsTheIconMidTravel) {
    const struct {
        bool markers;
        float minX, maxX;
        // INT_MAX is the edge where adding one for the next level would overflow an int, so both
        // texts must show the same number.
        int level;
        const char *shown, *next;
    } cases[] = {{true, -300, 200, 7, "7", "8"},                           // the bar spans 100 +- 300
                 {false, -200, 400, INT_MAX, "2147483647", "2147483647"}}; // the last level has no next
    for (const auto& c : cases) {
        fresh();
        writeContent(8, 1, "", levelBar(c.markers));
        preset("Level", c.level);
        boot();
        frames(1);
        auto* bar = engine->world.findObjectOfType<tb::LevelProgressBar>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->leve1TF->text, c.shown);
        EXPECT_EQ(bar->leve2TF->text, c.next);
        EXPECT_FLOAT_EQ(bar->progressIconMinX, c.minX) << c.markers;
        EXPECT_FLOAT_EQ(bar->progressIconMaxX, c.maxX) << c.markers;
        const eng::Vec3 icon = bar->progressIcon->transform().localPosition();
        EXPECT_FLOAT_EQ(icon.x, (c.minX + c.maxX) / 2) << c.markers;
        EXPECT_FLOAT_EQ(icon.y, 25) << "only x moves";
        // A marker only lends its x to the travel and is not to be seen itself.
        if (c.markers) {
            EXPECT_FALSE(
                tb::SceneObjectHelper::getChildByName(bar->object(), "ProgressIconLeftPos")->activeSelf());
        }
    }
}

const char* kSwitcher = R"({"name": "SwitchCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "LevelsChangeUI", "components": [{"type": "LevelsChangeUI"}], "children": [
        {"name": "MinusLevelBtn", "components": [{"type": "Button"}]},
        {"name": "PlusLevelBtn", "components": [{"type": "Button"}]}]}]})";

// Elsewhere a win moves on to the next level; with the switcher in the scene the level changes
// through its buttons alone.
TEST_F(GameFixture, TheLevelSwitcherJumpsBothWaysStopsAtLevelOneAndHoldsTheLevelOnWins) {
    writeContent(4, 1, "", kSwitcher);
    preset("Level", 3);
    boot();
    // The switcher is found from the root at each press, because a press reloads the scene and a
    // kept pointer would belong to the old one.
    auto press = [&](const char* name) {
        eng::SceneObject* ui = root("SwitchCanvas")->transform().children()[0]->object();
        tb::SceneObjectHelper::getChildByName(ui, name)->getComponent<eng::Button>()->click();
    };
    // The empty level is won at once: with the switcher, the level stays.
    frames(1);
    ASSERT_TRUE(tb::GameController::current()->isWin);
    EXPECT_EQ(tb::GameSettings::curLevel(), 3);
    ASSERT_TRUE(restartFromScreen());
    frames(2);
    EXPECT_EQ(tb::GameSettings::curLevel(), 3);

    // MinusLevelBtn raises the level by one and PlusLevelBtn lowers it: 3 becomes 4, and 4 becomes
    // 3. Lowering ends at 1, so the last row stays where it is.
    const struct {
        const char* button;
        int from, to;
    } cases[] = {
        {"MinusLevelBtn", 3, 4}, {"PlusLevelBtn", 4, 3}, {"PlusLevelBtn", 2, 1}, {"PlusLevelBtn", 1, 1}};
    for (const auto& c : cases) {
        tb::GameSettings::setCurLevel(c.from);
        press(c.button);
        EXPECT_EQ(tb::GameSettings::curLevel(), c.to) << c.button << " from " << c.from;
        seconds(5); // the reload behind its fade
    }
}

} // namespace
