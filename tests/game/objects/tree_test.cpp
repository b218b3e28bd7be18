// Trees: set-up, cuts and their drops, the wood they throw, the cut trigger's speed gate, the
// development key and the hero cutting the tree it stands by.
#include "game/objects/tree_trigger_collider.h"
#include "woodwork_fixture.h"

using eng::Vec3;
using tb::FreeWood;
using tb::Tree;

namespace tbtest {

namespace {
// Unit-cube trunks (listed out of height order) under a unit-cube crown, with a cut trigger.
constexpr const char* kBoxTree = R"({"templates": [{"name": "BoxTree", "components": [{"type": "Tree"}],
    "children": [
        {"name": "Trunk3", "position": [0, 2.5, 0], "components": [{"type": "MeshRenderer", "mesh": "Cube"}]},
        {"name": "Trunk1", "position": [0, 0.5, 0], "components": [{"type": "MeshRenderer", "mesh": "Cube"}]},
        {"name": "Crown", "position": [0, 3.5, 0], "components": [{"type": "MeshRenderer", "mesh": "Cube"}]},
        {"name": "Trunk2", "position": [0, 1.5, 0], "components": [{"type": "MeshRenderer", "mesh": "Cube"}]},
        {"name": "TriggerHitColliders", "position": [0, 1.5, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1.2, 3, 1.2]}],
         "children": [{"name": "Inner"}]}]}]})";
} // namespace

// The template is written in the constructor, so it is already on disk when a test calls
// bootWoodwork. The unit cubes keep the sums easy: with scale 1 the trunks stand at 0 to 1, 1 to 2
// and 2 to 3, and the crown fills 3 to 4.
struct TreeTest : WoodworkFixture {
    TreeTest() { content.write("templates/TestTrees.json", kBoxTree); }

    // A box tree far from the hero, so only the test cuts it.
    Tree* boxTree(Vec3 pos = {4, 0, 3}, float scale = 1) {
        eng::SceneObject* o = spawn("BoxTree", pos);
        o->transform().setLocalScale(Vec3::one() * scale);
        return o->getComponent<Tree>();
    }
    eng::SceneObject* child(Tree* t, const char* name) {
        return tb::SceneObjectHelper::getChildByName(t->object(), name);
    }
    // Reads the front of the sorted list, which is the lowest trunk still standing. The list must
    // not be empty, so the caller skips this after the last cut.
    float lowestTrunkBottom(Tree* t) {
        return tb::SceneObjectHelper::getWorldBounds(t->trunksObjectsByY.front().get()).min().y;
    }
};

TEST_F(TreeTest, SetUpPutsTheTreeOnItsLayersSortsTheTrunksAndHooksUpTheTrigger) {
    bootWoodwork();
    Tree* t = boxTree();
    const auto& layers = engine->content.layers();
    const int trees = layers.nameToLayer("Trees"), triggers = layers.nameToLayer("TreesCutTriggers");
    EXPECT_EQ(t->object()->layer(), trees);
    EXPECT_EQ(child(t, "Crown")->layer(), trees);
    EXPECT_EQ(child(t, "TriggerHitColliders")->layer(), triggers);
    EXPECT_EQ(tb::SceneObjectHelper::findInChildren(t->object(), "Inner")->layer(), triggers);

    std::vector<std::string> order;
    for (const auto& s : t->trunksObjectsByY)
        order.push_back(s->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Trunk1", "Trunk2", "Trunk3"}));
    EXPECT_EQ(t->initNumTranks(), 3);
    auto* relay = child(t, "TriggerHitColliders")->getComponent<tb::TreeTriggerCollider>();
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->tree.get(), t);

    ASSERT_EQ(Tree::allTrees().size(), 1u);
    eng::destroy(t->object());
    frames(1);
    EXPECT_TRUE(Tree::allTrees().empty());
}

TEST_F(TreeTest, EachCutDropsTheTreeBySegmentEaseInAndTheLastDropsTheRestLinearly) {
    bootWoodwork();
    const float s = 1.5f; // the drop rule divides by the tree's scale; the last drop's does not
    Tree* t = boxTree({4, 0, 3}, s);
    eng::Transform& crown = child(t, "Crown")->transform();
    struct Cut {
        float duration;
        bool last;
    } cuts[] = {{0.25f, false}, {0.25f, false}, {0.2f, true}};
    for (const Cut& c : cuts) {
        SCOPED_TRACE(t->trunksObjectsByY.size());
        const float y0 = crown.position().y;
        const float top0 = tb::SceneObjectHelper::getWorldBounds(t->object()).max().y;
        const size_t wood0 = FreeWood::allFreeWood().size();
        t->onCut();
        EXPECT_EQ(FreeWood::allFreeWood().size(), wood0 + 2);
        EXPECT_NEAR(t->cutSequence.duration(), c.duration, 1e-5f);
        // One segment's world height per drop; the last drop moves the rest by 0.4 - top, locally.
        const float y1 = c.last ? y0 + s * (0.4f - top0) : y0 - s;
        frames(6); // 0.1 s: a quadratic ease-in is under a fifth of the way, a linear one near half
        const float part = (crown.position().y - y0) / (y1 - y0);
        if (c.last) {
            EXPECT_GT(part, 0.4f);
            EXPECT_LT(part, 0.56f);
        } else {
            EXPECT_GT(part, 0.0f);
            EXPECT_LT(part, 0.2f);
        }
        frames(20);
        EXPECT_NEAR(crown.position().y, y1, 1e-4f);
        if (!c.last) {
            EXPECT_NEAR(lowestTrunkBottom(t), 0, 1e-4f) << "the next segment lands where the cut one stood";
        }
    }
    EXPECT_FALSE(t->hasTrunks());
    // A bare tree ignores cuts.
    const size_t wood = FreeWood::allFreeWood().size();
    const float y = crown.position().y;
    t->onCut();
    frames(20);
    EXPECT_EQ(FreeWood::allFreeWood().size(), wood);
    EXPECT_EQ(crown.position().y, y);
}

// The shipped tree: its stump waits hidden until the last cut, which still drops the rest to a top of
// 0.4 (the stump does not count) and fades it out, leaving the stump where the tree stood.
TEST_F(TreeTest, TheLastCutLeavesTheStumpAndFadesTheRest) {
    bootWoodwork();
    Tree* t = spawn("Tree", {4, 0, 3})->getComponent<Tree>();
    eng::SceneObject* stump = child(t, "Stump");
    ASSERT_NE(stump, nullptr);
    EXPECT_TRUE(stump->visualOnly());
    while (t->trunksObjectsByY.size() > 1) {
        t->onCut();
        frames(20);
        EXPECT_FALSE(stump->activeSelf()) << "only the last cut leaves the stump";
    }
    auto* crown = child(t, "CrownTop")->getComponent<eng::MeshRenderer>();
    EXPECT_EQ(crown->material().color.a, 1);
    t->onCut();
    frames(20);
    EXPECT_TRUE(stump->activeInHierarchy());
    EXPECT_EQ(stump->transform().localPosition(), Vec3::zero()) << "the drop leaves the stump alone";
    EXPECT_NEAR(crown->worldBounds().max().y, 0.4f, 1e-4f);
    EXPECT_EQ(crown->material().color.a, 0);
}

// The second cut comes 0.05 s into a drop of 0.25 s. Trunk3 must go from 2.5 to 1.5 within the
// onCut call itself, before another frame runs; otherwise the second drop would start from a
// height between segments and the trunk would end above 0.5.
TEST_F(TreeTest, ACutDuringTheDropLandsThatDropFirst) {
    bootWoodwork();
    Tree* t = boxTree();
    eng::Transform& top = child(t, "Trunk3")->transform();
    t->onCut();
    frames(3);
    t->onCut();
    EXPECT_NEAR(top.localPosition().y, 1.5f, 1e-5f) << "the first drop completed before the second began";
    frames(30);
    EXPECT_NEAR(top.localPosition().y, 0.5f, 1e-5f);
    EXPECT_NEAR(child(t, "Crown")->transform().localPosition().y, 1.5f, 1e-5f);
}

TEST_F(TreeTest, EachCutThrowsTwoWoodPiecesOutOfTheSegmentCentre) {
    bootWoodwork();
    Tree* t = boxTree();
    for (int cut = 0; cut < 3; ++cut) {
        const Vec3 centre = tb::SceneObjectHelper::getWorldBounds(t->trunksObjectsByY.front().get()).center;
        t->onCut();
        ASSERT_GE(FreeWood::allFreeWood().size(), 2u);
        std::vector<eng::Rigidbody*> bodies;
        for (size_t i = FreeWood::allFreeWood().size() - 2; i < FreeWood::allFreeWood().size(); ++i) {
            FreeWood* w = FreeWood::allFreeWood()[i].get();
            const Vec3 p = w->transform().position();
            const float d = horizontal(p, centre);
            EXPECT_GE(d, 0.3f - 1e-4f);
            EXPECT_LE(d, 0.5f + 1e-4f);
            EXPECT_NEAR(p.y, centre.y, 1e-4f);
            bodies.push_back(w->getComponent<eng::Rigidbody>());
        }
        engine->frame(1.0 / 50); // one physics step: the push sends each piece outwards
        for (eng::Rigidbody* b : bodies) {
            const Vec3 v(b->velocity().x, 0, b->velocity().z);
            const Vec3 out = Vec3(b->position().x - centre.x, 0, b->position().z - centre.z).normalized();
            EXPECT_GT(Vec3::dot(v, out), 4.0f);
        }
        frames(20);
    }
}

TEST_F(TreeTest, OnlyADynamicBodyFasterThanNineCutsThroughTheTrigger) {
    bootWoodwork();
    Tree* t = boxTree();
    // The limit itself does not cut: 9.0 leaves the tree alone and 9.01 takes a trunk. The
    // kinematic ball has more than twice that speed, so its body type is what rules it out.
    struct Case {
        float speed;
        bool kinematic, cuts;
    } cases[] = {{9.0f, false, false}, {9.01f, false, true}, {20.0f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        tb::ThrowObject* ball = throwable("Ball", {-3, 1, 3});
        eng::Rigidbody* b = ball->body.get();
        b->setIsKinematic(c.kinematic);
        b->setConstraints(eng::RigidbodyConstraints::FreezePositionY); // in flight
        b->setVelocity({c.speed, 0, 0});
        const size_t trunks = t->trunksObjectsByY.size();
        // Calls the handler directly, with no physics step in between, so the speed checked below
        // is exactly what the handler left: 9.01 becomes 4.505.
        t->onTreeTriggerEnter(*ball->getComponent<eng::Collider>());
        EXPECT_EQ(t->trunksObjectsByY.size(), trunks - (c.cuts ? 1 : 0));
        if (c.cuts) {
            EXPECT_NEAR(b->velocity().x, c.speed / 2, 1e-4f);
            EXPECT_FALSE(ball->isInFly()) << "its flight ends";
        } else {
            EXPECT_TRUE(ball->isInFly());
        }
        eng::destroy(ball->object());
        // Lets the drop end, so that each case meets a tree at rest.
        frames(20);
    }

    // Through the real trigger: a fast ball flying level at the tree.
    tb::ThrowObject* ball = throwable("Ball", {1, 1.2f, 3});
    ball->body->setUseGravity(false);
    // The trigger's near face is at x = 4 - 0.6 = 3.4, so the ball needs about 0.16 s to reach it.
    // The cut halves 15 to 7.5, which is under the limit, so this ball cannot cut a second trunk
    // on its way through.
    ball->body->setVelocity({15, 0, 0});
    const size_t trunks = t->trunksObjectsByY.size();
    EXPECT_TRUE(runUntil([&] { return t->trunksObjectsByY.size() == trunks - 1; }, 1));
}

TEST_F(TreeTest, TheDevelopmentKeyCutsEveryTreeOncePerPress) {
    bootWoodwork();
    Tree* a = boxTree({4, 0, 3});
    Tree* b = boxTree({-4, 0, 3});
    engine->input.queueKeyDown(eng::Key::F10, 0);
    frames(1);
    // The five frames after the release would show any further cut, so two trunks left on each
    // tree means one cut for the whole press.
    engine->input.queueKeyUp(eng::Key::F10);
    frames(5);
    EXPECT_EQ(a->trunksObjectsByY.size(), 2u);
    EXPECT_EQ(b->trunksObjectsByY.size(), 2u);
}

TEST_F(TreeTest, TheHeroCutsTheTreeItStandsByAndCarriesTheWood) {
    bootWoodwork();
    startLevel();
    Tree* near = boxTree({2.5f, 0, -5}); // within the hero's reach of 3
    Tree* far = boxTree({3.2f, 0, -3});  // beyond it
    EXPECT_TRUE(runUntil([&] { return hero->isCutingTree; }, 1));
    EXPECT_TRUE(runUntil([&] { return !near->hasTrunks(); }, 6));
    EXPECT_EQ(far->trunksObjectsByY.size(), 3u) << "the first tree in reach is cut, and only that one";
    frames(90); // the pieces come to rest
    // What landed within the hero's reach of 2 is on its back, the rest lies further away.
    for (const auto& w : FreeWood::allFreeWood())
        EXPECT_GE(horizontal(w->transform().position(), heroPos()), tb::FreeWood::kCollectDistance);
    EXPECT_GT(hero->numWoodsOnBack, 0);
    EXPECT_EQ(hero->numWoodsOnBack + int(FreeWood::allFreeWood().size()), 6);
    EXPECT_EQ(shownSlots(*hero), hero->numWoodsOnBack);
    EXPECT_EQ(tb::WoodworkReport::counts().treeCuts, 3);
}

} // namespace tbtest
