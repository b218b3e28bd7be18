// Scene lookups and their search orders, layers of hierarchies, world bounds, list helpers and the
// two small scene components.
#include "../../support/temp_content.h"
#include "engine/anim/skinned_mesh_renderer.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/core/array_tools.h"
#include "game/core/rand.h"
#include "game/core/scene_components.h"
#include "game/core/scene_object_helper.h"
#include <gtest/gtest.h>

using namespace tb;
using eng::SceneObject;

namespace {
// Builds small object trees and checks what the lookups, bounds and components make of them. An
// object is created detached, given its active state and then attached, so an inactive one is
// inactive from its first moment in the world. Objects are made in the order the searches should
// meet them, so reordering the calls changes the expected results. The batching tests do without
// this fixture and load a scene file into an engine of their own.
struct HelpersTest : ::testing::Test {
    // New objects are attached to the current world, so an engine must exist before make is
    // called.
    eng::Engine engine{eng::EngineConfig{}};
    SceneObject* make(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
        SceneObject* o = SceneObject::createDetached(name);
        o->setActive(active);
        eng::World::current().attach(o, parent ? &parent->transform() : nullptr);
        return o;
    }
    eng::MeshRenderer* cube(const std::string& name, SceneObject* parent, eng::Vec3 pos, bool active = true) {
        SceneObject* o = make(name, parent, active);
        o->transform().setPosition(pos);
        return o->addComponent<eng::MeshRenderer>();
    }
};
} // namespace

TEST_F(HelpersTest, ChildLookupsSearchDirectChildrenInOrder) {
    SceneObject* root = make("Root");
    SceneObject* inner = make("Inner", root);
    make("Target", inner); // a grandchild is never found
    SceneObject* first = make("Target", root);
    make("Target", root);
    SceneObject* prefixed = make("TargetLong", root);
    make("MyTarget", root);

    EXPECT_EQ(SceneObjectHelper::getChildByName(root, "Target"), first);
    // The object searched from does not count as its own child, even when the name matches.
    EXPECT_EQ(SceneObjectHelper::getChildByName(inner, "Inner"), nullptr);
    EXPECT_EQ(SceneObjectHelper::getChildByName(root, "target"), nullptr) << "case-sensitive";
    EXPECT_EQ(SceneObjectHelper::getChildByNamePrefix(root, "TargetL"), prefixed);
    // Two children start with this text and the earlier one wins, so the result is the plain
    // Target and not TargetLong.
    EXPECT_EQ(SceneObjectHelper::getChildByNamePrefix(root, "Target"), first);
    EXPECT_EQ(SceneObjectHelper::getChildByNamePrefix(root, "arget"), nullptr)
        << "only at the start of a name";
    EXPECT_EQ(SceneObjectHelper::findInChildren(root, "Target")->transform().parent(), &inner->transform())
        << "depth first: the grandchild under the earlier child wins";
}

TEST_F(HelpersTest, SceneLookupCountsInactiveRootsInRootOrder) {
    // The inactive root is made first, so a lookup that skipped it would return the second one
    // instead.
    SceneObject* off = make("Effect", nullptr, false);
    make("Effect");
    SceneObject* parent = make("Parent");
    make("Deep", parent);
    EXPECT_EQ(SceneObjectHelper::getSceneObjectByName("Effect"), off);
    EXPECT_EQ(SceneObjectHelper::getSceneObjectByName("Deep"), nullptr) << "roots only";
    EXPECT_EQ(SceneObjectHelper::getSceneObjectByName("None"), nullptr);
    // The active lookup differs in two ways: it must not return the inactive root, and it reaches
    // below the roots to find Deep.
    EXPECT_NE(SceneObjectHelper::findActiveSceneObjectByName("Effect"), off);
    EXPECT_NE(SceneObjectHelper::findActiveSceneObjectByName("Deep"), nullptr);
}

TEST_F(HelpersTest, LayerGoesToTheWholeHierarchy) {
    SceneObject* root = make("Root");
    SceneObject* child = make("Child", root);
    // The deepest object is inactive, which shows that the layer is passed on regardless of active
    // state.
    SceneObject* grandchild = make("Grandchild", child, false);
    SceneObjectHelper::SetLayerRecursively(root, 8);
    EXPECT_EQ(root->layer(), 8);
    EXPECT_EQ(child->layer(), 8);
    EXPECT_EQ(grandchild->layer(), 8);
}

TEST_F(HelpersTest, WorldBoundsCoverOnlyEnabledRenderersOfTheActiveHierarchy) {
    SceneObject* root = make("Root");
    // With no renderer to measure, the result is an empty box at zero rather than leftover or
    // infinite limits.
    EXPECT_EQ(SceneObjectHelper::getWorldBounds(root).size(), eng::Vec3());
    EXPECT_EQ(SceneObjectHelper::getWorldBounds(root).center, eng::Vec3());
    cube("A", root, eng::Vec3(0, 0, 0));
    cube("B", root, eng::Vec3(4, 0, 0));
    cube("Off", root, eng::Vec3(-10, 0, 0), false);
    cube("Disabled", root, eng::Vec3(0, 10, 0))->setEnabled(false);
    // Unit boxes at x 0 and x 4 span -0.5 to 4.5. The inactive cube would pull the minimum x to
    // -10.5 and the disabled one would push the maximum y to 10.5, so either slipping in is
    // noticed.
    eng::Bounds b = SceneObjectHelper::getWorldBounds(root);
    EXPECT_EQ(b.min(), eng::Vec3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(b.max(), eng::Vec3(4.5f, 0.5f, 0.5f));
}

TEST_F(HelpersTest, WorldBoundsTakeEachRendererItsOwnBox) {
    SceneObject* root = make("Root");
    // A skinned body: its box is where its parts are, not a unit box around its own object.
    auto* skin = root->addComponent<eng::SkinnedMeshRenderer>();
    eng::MeshRenderer* part = cube("Part", root, eng::Vec3(0, 3, 0));
    part->mesh = eng::PrimitiveMesh::Cylinder; // 1 x 2 x 1
    // Half scale makes the cylinder 0.5 x 1 x 0.5. Centred at y 3, it reaches from 2.5 to 3.5 and
    // 0.25 to each side. A unit box around the root would bring the minimum y down to -0.5.
    part->transform().setLocalScale(eng::Vec3(0.5f, 0.5f, 0.5f));
    skin->parts.emplace_back(part);
    eng::Bounds b = SceneObjectHelper::getWorldBounds(root);
    EXPECT_EQ(b.min(), eng::Vec3(-0.25f, 2.5f, -0.25f));
    EXPECT_EQ(b.max(), eng::Vec3(0.25f, 3.5f, 0.25f));
    // The part is a renderer too and could supply the whole box by itself, so the skin's own
    // bounds are compared separately.
    EXPECT_EQ(skin->worldBounds().min(), b.min());
    EXPECT_EQ(skin->worldBounds().max(), b.max());
}

TEST_F(HelpersTest, ListHelpers) {
    std::vector<int> empty;
    // Taking from an empty list gives the default value, 0 for int, and leaves the list empty.
    EXPECT_EQ(ArrayTools::shift(empty), 0);
    EXPECT_TRUE(empty.empty());
    std::vector<int> list{7, 8, 9};
    EXPECT_EQ(ArrayTools::shift(list), 7);
    EXPECT_EQ(list, (std::vector<int>{8, 9}));

    std::vector<int> seen(3, 0);
    std::vector<int> items{0, 1, 2};
    int plus = 0;
    // Of 300 draws about 100 fall on each item and about 150 signs are positive. The limits below
    // are wide enough for chance, but a stuck or lopsided generator would miss them.
    for (int i = 0; i < 300; ++i) {
        // The items equal their own indices, so the drawn value can serve as the index of its
        // counter.
        ++seen[size_t(ArrayTools::getRandomItem(items))];
        int s = Rand::RandSign();
        ASSERT_TRUE(s == 1 || s == -1);
        plus += s == 1;
    }
    for (int n : seen)
        EXPECT_GT(n, 50) << "every index is drawn";
    EXPECT_GT(plus, 100);
    EXPECT_LT(plus, 200);
}

TEST_F(HelpersTest, AutoRotatingSpinsAboutItsForwardAxisInGameTime) {
    SceneObject* o = make("Spinner");
    auto* spin = o->addComponent<AutoRotating>();
    EXPECT_EQ(spin->degreesInSecond, 120);
    // Under half scale the expected turn is 30 degrees; a component that ran on real time would
    // turn 60.
    engine.time.timeScale = 0.5f;
    for (int i = 0; i < 30; ++i)
        engine.frame(1.0 / 60);
    // 30 updates of 1/120 s of game time at 120 degrees per second.
    EXPECT_NEAR(o->transform().localEulerAngles().z, 30, 0.01f);
    EXPECT_NEAR(o->transform().forward().z, 1, 1e-5) << "the forward axis stays put";
}

TEST(BatchingConfiguratorTest, SplashObjectsAloneTakeTheNoHitLayerAndTheSharedMaterial) {
    TempContent tc;
    // The layer's number comes from this table, which is why 15 is expected below.
    tc.write("layers.json", R"({"layers": {"0": "Default", "15": "NO_HIT_PHYS2D"}})");
    tc.write("materials/splash.json", R"({"color": "#FF0000"})");
    tc.write("scenes/S.json", R"({"objects": [
        {"name": "Props", "children": [
            {"name": "SplashBase1", "components": [{"type": "MeshRenderer"}],
             "children": [{"name": "Drop", "components": [{"type": "MeshRenderer"}]}]}]},
        {"name": "SplashLiquidBase1", "active": false, "components": [{"type": "MeshRenderer"}]},
        {"name": "Config", "components": [{"type": "BatchingConfigurator", "splashesMaterial": "splash"}]}]})");
    eng::Engine engine(tc.config());
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors));
    ASSERT_TRUE(engine.scenes.loadSceneNow("S"));
    // This object sits below a root, so the search has to go through the hierarchy.
    SceneObject* splash =
        SceneObjectHelper::findInChildren(engine.world.activeScene().rootObjects()[0], "SplashBase1");
    SceneObject* drop = SceneObjectHelper::getChildByName(splash, "Drop");
    // This one is an inactive root, so it needs the lookup that counts inactive objects.
    SceneObject* inactive = SceneObjectHelper::getSceneObjectByName("SplashLiquidBase1");
    EXPECT_EQ(splash->layer(), 15);
    EXPECT_EQ(drop->layer(), 0) << "children keep their layer";
    EXPECT_EQ(splash->getComponent<eng::Renderer>()->sharedMaterial->color, eng::Color::rgb8(255, 0, 0));
    // The child has a renderer but no material of its own, so a null here shows that the shared
    // one was not passed down.
    EXPECT_EQ(drop->getComponent<eng::Renderer>()->sharedMaterial, nullptr);
    EXPECT_EQ(inactive->layer(), 0) << "only active objects are configured";
}

TEST(BatchingConfiguratorTest, StillSceneryIsCombinedAndWhatMovesIsNot) {
    TempContent tc;
    tc.write("scenes/S.json", R"({"objects": [
        {"name": "Arena", "children": [
            {"name": "Floor", "components": [{"type": "MeshRenderer"}]},
            {"name": "Pillar", "components": [{"type": "MeshRenderer", "mesh": "Cylinder"}]},
            {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer"}]}]},
        {"name": "Crate", "components": [{"type": "Rigidbody"}], "children": [
            {"name": "Lid", "components": [{"type": "MeshRenderer"}]}]},
        {"name": "Config", "components": [{"type": "BatchingConfigurator"}]}]})");
    eng::Engine engine(tc.config());
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors));
    ASSERT_TRUE(engine.scenes.loadSceneNow("S"));
    // The search includes inactive objects, or Hidden would yield no renderer to ask. For Crate it
    // reaches the Lid, which has no body itself but moves with its parent's.
    auto batched = [](SceneObject* o) { return o->getComponentInChildren<eng::MeshRenderer>(true)->staticallyBatched(); };
    SceneObject* arena = SceneObjectHelper::getSceneObjectByName("Arena");
    EXPECT_TRUE(batched(SceneObjectHelper::getChildByName(arena, "Floor")));
    EXPECT_TRUE(batched(SceneObjectHelper::getChildByName(arena, "Pillar")));
    EXPECT_FALSE(batched(SceneObjectHelper::getChildByName(arena, "Hidden"))) << "only what is shown";
    EXPECT_FALSE(batched(SceneObjectHelper::getSceneObjectByName("Crate"))) << "a body moves it";
    // Floor and Pillar are the two members, though their meshes differ. The total also catches a
    // member that the checks above do not ask about.
    EXPECT_EQ(engine.renderer.staticBatch().memberCount(), 2u);
}
