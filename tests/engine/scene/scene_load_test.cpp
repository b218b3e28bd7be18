// Scene loads at the end of the frame: order of awake, scene-loaded notice and start, and objects
// that survive loads.
#include "../../support/temp_content.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {
// One list for both sources of entries, the Keeper hooks and the scene-loaded listener, so a
// single comparison shows the order across objects. The test clears it before each load it
// watches.
std::vector<std::string> g_log;
// Writes each hook it receives to g_log under the tag read from the scene file, which is what
// tells two objects of the same type apart.
struct Keeper : Component {
    std::string tag;
    void awake() override {
        g_log.push_back(tag + ".awake");
        // Moving during awake puts the object in the persistent scene before the loaded notice
        // goes out, and keeps it out of the next load's clean-up.
        if (tag == "manager") dontDestroyOnLoad(object());
    }
    void start() override { g_log.push_back(tag + ".start"); }
    void onDestroy() override { g_log.push_back(tag + ".onDestroy"); }
    static void reflect(ComponentReflector& r) { r.field("tag", &Keeper::tag); }
};
struct FirstKeeper : Keeper {};
ENG_COMPONENT(Keeper, 0);
// The lower number wakes first. Manager stands second in the scene file, so only this -10 against
// Keeper's 0 can put its awake ahead of Fighter's.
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
    // Both awakes come before the notice and both starts after it, so a listener sees every object
    // awake but none started.
    EXPECT_EQ(g_log, (std::vector<std::string>{"manager.awake", "fighter.awake", "loaded Main", "manager.start",
                                               "fighter.start"}));
    // A Ref turns false once its object is destroyed, so these two can be tested after the next
    // load, where plain pointers would dangle.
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
    // The first manager plus the second load's copy: Keeper has no hand-over of its own, so
    // neither removes the other.
    EXPECT_EQ(engine.world.persistentScene().rootObjects().size(), 2u);
    // Both ways of loading count: one loadSceneNow and one loadScene.
    EXPECT_EQ(engine.scenes.loadCount(), 2);
}

namespace {
// Holds both kinds of reference a scene file can name: a plain name such as "B" for an object of
// the scene, and "@Spark" for a template.
struct Pointer : Component {
    float speed = 1;
    Ref<SceneObject> target, prefab;
    static void reflect(ComponentReflector& r) {
        r.field("speed", &Pointer::speed).field("target", &Pointer::target).field("prefab", &Pointer::prefab);
    }
};
ENG_COMPONENT(Pointer, 0);

// Two roots pointing at each other and at the scene's own template, and an element anchored to the
// top right of a canvas laid out for 1080 x 1920 on a smaller screen.
const char* kLinkedScene = R"({"templates": [{"name": "Spark", "components": [{"type": "Pointer", "speed": 7}]}],
  "objects": [
    {"name": "A", "components": [{"type": "Pointer", "speed": 2, "target": "B", "prefab": "@Spark"}]},
    {"name": "B", "components": [{"type": "Pointer", "target": "A"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
        "sizeDelta": [100, 50], "anchoredPosition": [-80, -40]}]}]}]})";

// Looks at the active scene's roots only, not at children or the persistent scene, and gives null
// when the name is absent.
SceneObject* root(Engine& engine, const char* name) {
    for (SceneObject* o : engine.world.activeScene().rootObjects())
        if (o->name == name) return o;
    return nullptr;
}
} // namespace

TEST(SceneLoad, LaterLoadsCopyTheFirstReadTillTheFileChanges) {
    TempContent tc;
    tc.write("scenes/Linked.json", kLinkedScene);
    Engine engine(tc.config());
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors));
    // Set before the load because the layout depends on it: 540 / 1080 gives scale 0.5, and 1170 /
    // 0.5 gives the canvas height of 2340 units.
    engine.input.setScreen(540, 1170, 420);
    ASSERT_TRUE(engine.scenes.loadSceneNow("Linked"));
    // The canvas is 1080 x 2340 units at half scale: the corner's centre sits 40 and 20 pixels in.
    const Vec3 corner(500, 1150, 0);
    // The anchor is the screen's top right, 540, 1170. The offset of -80, -40 units at half scale
    // is -40, -20 pixels, which gives 500, 1150. No frame has run yet, so the load itself must do
    // the layout.
    EXPECT_EQ(root(engine, "Canvas")->transform().children().at(0)->position(), corner);
    root(engine, "A")->getComponent<Pointer>()->speed = 50; // what the run changes is not kept

    // The second round shows that making the first copy did not alter what later copies are made
    // from.
    for (int load = 0; load < 2; ++load) {
        // Kept for its address alone; the load replaces this object, so it must not be read
        // afterwards.
        SceneObject* before = root(engine, "A");
        ASSERT_TRUE(engine.scenes.loadSceneNow("Linked"));
        engine.frame(1.0 / 60);
        SceneObject *a = root(engine, "A"), *b = root(engine, "B");
        ASSERT_TRUE(a && b);
        EXPECT_NE(a, before);
        auto* pa = a->getComponent<Pointer>();
        // 2 is the file's value. A 50 here would mean that the copy was taken from the running
        // objects.
        EXPECT_EQ(pa->speed, 2);
        EXPECT_EQ(pa->target.get(), b) << "references between roots go to this load's objects";
        EXPECT_EQ(b->getComponent<Pointer>()->target.get(), a);
        ASSERT_TRUE(pa->prefab);
        // Templates are shared and not copied per load: the reference is the very object that a
        // lookup by name returns.
        EXPECT_EQ(pa->prefab.get(), engine.content.findTemplate("Spark"));
        EXPECT_EQ(root(engine, "Canvas")->transform().children().at(0)->position(), corner)
            << "every copy is laid out as the scene read from its file";
    }

    // A changed file is read again.
    tc.write("scenes/Linked.json", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "speed": 30}]}]})");
    // Same scene name, new text: a speed of 2 or a surviving B would mean that the earlier read
    // was used again.
    ASSERT_TRUE(engine.scenes.loadSceneNow("Linked"));
    EXPECT_EQ(root(engine, "A")->getComponent<Pointer>()->speed, 30);
    EXPECT_EQ(root(engine, "B"), nullptr);
}

TEST(SceneLoad, BrokenSceneKeepsTheOldOne) {
    TempContent tc;
    tc.write("scenes/Good.json", R"({"templates": [{"name": "Spark"}],
        "objects": [{"name": "Stay", "components": [{"type": "Pointer", "prefab": "@Spark"}]}]})");
    tc.write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Missing"}]}]})");
    Engine engine(tc.config());
    std::vector<std::string> errors;
    // Passes with the broken scene already in the directory; that scene is refused only when it is
    // loaded.
    ASSERT_TRUE(engine.loadContent(errors));
    ASSERT_TRUE(engine.scenes.loadSceneNow("Good"));
    // No component type is registered as "Missing", so the load fails and must do so before it
    // touches the running scene.
    EXPECT_FALSE(engine.scenes.loadSceneNow("Broken"));
    EXPECT_EQ(engine.scenes.activeSceneName(), "Good");
    SceneObject* stay = engine.world.activeScene().rootObjects().at(0);
    EXPECT_EQ(stay->name, "Stay");
    EXPECT_TRUE(stay->getComponent<Pointer>()->prefab) << "the running scene keeps its own templates";
    // The reference above and this lookup by name can fail separately: a failed load must neither
    // destroy the old template nor drop its name.
    EXPECT_TRUE(engine.content.findTemplate("Spark"));
}
