// Scene loads at the end of the frame: order of awake, scene-loaded notice and start, and objects
// that survive loads.
#include "../../support/temp_content.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {
// The components and the scene-loaded listener write to one list, so their order relative to each
// other can be checked.
std::vector<std::string> g_log;
// The tag comes from the scene's JSON and must be set before awake, which uses it both for the log
// and to decide whether the object moves to the persistent scene.
struct Keeper : Component {
    std::string tag;
    void awake() override {
        g_log.push_back(tag + ".awake");
        if (tag == "manager") dontDestroyOnLoad(object());
    }
    void start() override { g_log.push_back(tag + ".start"); }
    void onDestroy() override { g_log.push_back(tag + ".onDestroy"); }
    static void reflect(ComponentReflector& r) { r.field("tag", &Keeper::tag); }
};
// Same behaviour with order -10, so it wakes before a plain Keeper wherever it stands in the scene
// file.
struct FirstKeeper : Keeper {};
ENG_COMPONENT(Keeper, 0);
ENG_COMPONENT(FirstKeeper, -10);
} // namespace

TEST(SceneLoad, RunsAwakesInOrderThenNoticeThenStartsAndKeepsSurvivors) {
    TempContent tc;
    tc.write("scenes/Main.json", R"({"objects": [
        {"name": "Fighter", "components": [{"type": "Keeper", "tag": "fighter"}]},
        {"name": "Manager", "components": [{"type": "FirstKeeper", "tag": "manager"}]}]})");
    Engine engine(tc.config());
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors));
    engine.scenes.addSceneLoadedListener([](Scene& s) { g_log.push_back("loaded " + s.name()); });
    g_log.clear();
    ASSERT_TRUE(engine.scenes.loadSceneNow("Main"));
    engine.frame(1.0 / 60);
    // The manager is listed second in the JSON yet wakes and starts first, because -10 comes
    // before 0. The notice falls after the last awake and before the first start, so a listener
    // finds every object awake but none started.
    EXPECT_EQ(g_log, (std::vector<std::string>{"manager.awake", "fighter.awake", "loaded Main", "manager.start",
                                               "fighter.start"}));
    // The manager left the active scene in its awake, so it is the first root of the persistent
    // scene and the fighter the first root of the active one.
    Ref<SceneObject> manager(engine.world.persistentScene().rootObjects().at(0));
    Ref<SceneObject> fighter(engine.world.activeScene().rootObjects().at(0));

    g_log.clear();
    engine.scenes.loadScene("Main");
    EXPECT_TRUE(fighter) << "the load waits for the end of the frame";
    engine.frame(1.0 / 60);
    EXPECT_FALSE(fighter);
    EXPECT_TRUE(manager) << "objects that survive loads stay";
    // The new copy of the manager also moves itself to the persistent scene; the game's managers
    // then hand over and remove the copy.
    EXPECT_EQ(g_log.front(), "fighter.onDestroy");
    EXPECT_EQ(engine.world.persistentScene().rootObjects().size(), 2u);
    // Counts the immediate load and the queued one alike: 1 + 1.
    EXPECT_EQ(engine.scenes.loadCount(), 2);
}

TEST(SceneLoad, BrokenSceneKeepsTheOldOne) {
    TempContent tc;
    tc.write("scenes/Good.json", R"({"objects": [{"name": "Stay"}]})");
    tc.write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Missing"}]}]})");
    Engine engine(tc.config());
    std::vector<std::string> errors;
    // Loading the content succeeds although one scene names an unregistered component type; the
    // error surfaces when that scene is loaded.
    ASSERT_TRUE(engine.loadContent(errors));
    ASSERT_TRUE(engine.scenes.loadSceneNow("Good"));
    // The failure must be found before the current scene is torn down, otherwise Stay would be
    // gone by the checks below.
    EXPECT_FALSE(engine.scenes.loadSceneNow("Broken"));
    EXPECT_EQ(engine.scenes.activeSceneName(), "Good");
    EXPECT_EQ(engine.world.activeScene().rootObjects().at(0)->name, "Stay");
}
