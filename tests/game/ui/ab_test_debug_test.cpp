/*
 * Clicks through a testers' panel spliced into the small level scene, checking its text and the
 * saved values, then turns to the shipped scenes. Values given to preset() must come before
 * boot(), which copies them into the store before the scene loads. The shipped-scene tests use
 * neither writeContent() nor boot(): one only searches parsed JSON, the other points an engine at
 * TB_CONTENT_DIR.
 */
#include "../../support/shipped_scene_document.h"
#include "../support/game_fixture.h"
#include "engine/ui/text.h"
#include "game/core/scene_object_helper.h"
#include "game/services/ab_test.h"
#include "game/ui/ab_test_debug.h"
#include "game/ui/levels_change_ui.h"
#include <nlohmann/json.hpp>

namespace {

using namespace tbtest;

// Two objects with no brackets around them, because levelScene() splices the string into its
// objects array. VersionNameTF_old stands before the nested VersionNameTF, so a lookup that took
// the first partial match would pick the wrong text.
const char* kPanel = R"({"name": "ABTest", "components": [{"type": "ABTest",
        "ABTestSettings": [{}, {}, {"ignoreAimMode": true}]}]},
    {"name": "TestersCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "ABTestDebug", "components": [{"type": "ABTestDebug"}], "children": [
            {"name": "VersionNameTF_old", "components": [{"type": "Text"}]},
            {"name": "Box", "children": [{"name": "VersionNameTF", "components": [{"type": "Text"}]}]},
            {"name": "ClearBtn", "components": [{"type": "Button"}]},
            {"name": "ChangeTestBtn", "components": [{"type": "Button"}]}]}]})";

TEST_F(GameFixture, TheTestersPanelShowsTheGroupAndItsButtonsMoveOnOrWipe) {
    writeContent(3, 1, "", kPanel);
    preset("LastABTestVer", "1.0.0");
    preset("ABTestIdx", 1);
    boot();
    frames(1);
    auto* panel = engine->world.findObjectOfType<tb::ABTestDebug>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->versionText);
    EXPECT_EQ(panel->versionText->object()->name, "VersionNameTF") << "the last match below the panel";
    // The last number of the build is the group plus one here: group 1 reads 8.8.2, and after the
    // switch group 2 reads 8.8.3.
    EXPECT_EQ(panel->versionText->text, "ABTestID = 1\r\nAnalytics build = 8.8.2");

    auto press = [&](const char* name) {
        tb::SceneObjectHelper::getChildByName(panel->object(), name)->getComponent<eng::Button>()->click();
    };
    press("ChangeTestBtn");
    frames(1);
    EXPECT_EQ(panel->versionText->text, "ABTestID = 2\r\nAnalytics build = 8.8.3");
    EXPECT_EQ(store().getInt("ABTestIdx"), 2);

    press("ClearBtn");
    // No frame runs after the click, so the wipe has to happen inside the button's handler.
    EXPECT_TRUE(store().entries().empty());
}

nlohmann::json scene(const char* name) {
    return nlohmann::json::parse(shippedSceneDocument(name).dump());
}

// The testers' scene (tools/gen_testers_scene.py) adds the testers' canvas to the level scene;
// players never see its tools.
TEST(TestersScene, HoldsThePanelAndTheSwitcherWhichTheLevelSceneLacks) {
    const nlohmann::json level = scene("Level"), testers = scene("LevelTesters");
    // The testers' canvas has to stay the last object of its scene, since it is picked by
    // position.
    const nlohmann::json canvas = testers["objects"].back();
    EXPECT_EQ(canvas["name"], "TestersCanvas");
    const std::string dump = canvas.dump();
    EXPECT_NE(dump.find("\"ABTestDebug\""), std::string::npos);
    EXPECT_NE(dump.find("\"LevelsChangeUI\""), std::string::npos);
    // Searching the dumped text finds a component at any depth, and the quotes in the pattern keep
    // a longer type name from matching.
    const std::string levelDump = level.dump();
    EXPECT_EQ(levelDump.find("\"ABTestDebug\""), std::string::npos);
    EXPECT_EQ(levelDump.find("\"LevelsChangeUI\""), std::string::npos);
}

TEST_F(GameFixture, TheTestersSceneLoadsWithItsSwitcherHoldingTheLevel) {
    eng::EngineConfig cfg;
    cfg.contentDir = TB_CONTENT_DIR;
    // Stored in the fixture's own member, so its destructor tears this engine down too.
    engine = std::make_unique<eng::Engine>(cfg);
    std::vector<std::string> errors;
    ASSERT_TRUE(engine->loadContent(errors)) << (errors.empty() ? "" : errors.front());
    ASSERT_TRUE(engine->scenes.loadSceneNow("LevelTesters"));
    frames(1);
    EXPECT_NE(engine->world.findObjectOfType<tb::LevelsChangeUI>(), nullptr);
    EXPECT_NE(engine->world.findObjectOfType<tb::ABTestDebug>(), nullptr);
    ASSERT_TRUE(tb::GameSettings::config());
    EXPECT_TRUE(tb::GameSettings::config()->dontChangeLevelOnWin);
}

} // namespace
