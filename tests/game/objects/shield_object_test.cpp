// Shields: hidden until raised, the two raising animations, the damage states as lives fall, which
// hits count, and the hero spending its wood on the shields it stands by.
#include "woodwork_fixture.h"

using eng::Vec3;
using tb::ShieldObject;

namespace tbtest {

namespace {
// Three lives but a single damage state, and active from the start, so a test can hit it without
// raising it first.
constexpr const char* kOnePlankShield = R"({"templates": [{"name": "OnePlankShield",
    "components": [{"type": "BoxCollider"}, {"type": "ShieldObject", "lifes": 3, "isActive": true}],
    "children": [{"name": "DamageStates", "children": [{"name": "Plank"}]}]}]})";
} // namespace

struct ShieldTest : WoodworkFixture {
    // Written in the constructor so that the template is on disk before a test boots and loads the
    // content.
    ShieldTest() { content.write("templates/TestShields.json", kOnePlankShield); }

    ShieldObject* shield(Vec3 pos, const char* templ = "Shield") {
        return spawn(templ, pos)->getComponent<ShieldObject>();
    }
    // Follows the order of damageStateObjects and not that of the children, so expected lists must
    // be written in that order. Empty references are skipped.
    std::vector<std::string> shownStates(const ShieldObject* s) {
        std::vector<std::string> out;
        for (const auto& o : s->damageStateObjects)
            if (o && o->activeSelf()) out.push_back(o->name);
        return out;
    }
};

TEST_F(ShieldTest, DamageStatesDisappearAsLivesFallAndTheLastHitDestroysTheShield) {
    bootWoodwork();
    ShieldObject* s = shield({3, 0, 0});
    EXPECT_FALSE(s->object()->activeSelf()) << "hidden until raised";
    s->activate(nullptr);
    EXPECT_TRUE(s->isActive);
    std::vector<std::string> order;
    for (const auto& o : s->damageStateObjects)
        order.push_back(o->name);
    // The last child first: thresholds 0, 1.5 and 3 for 3 lives.
    ASSERT_EQ(order, (std::vector<std::string>{"PlankBottom", "PlankMiddle", "PlankTop"}));

    eng::Ref<ShieldObject> ref(s);
    s->recieveDamage(1);
    EXPECT_EQ(shownStates(s), (std::vector<std::string>{"PlankBottom", "PlankMiddle"}));
    s->recieveDamage(1);
    EXPECT_EQ(shownStates(s), (std::vector<std::string>{"PlankBottom"}));
    frames(1);
    ASSERT_TRUE(ref);
    s->recieveDamage(1);
    frames(1);
    EXPECT_FALSE(ref) << "no lives left";
    EXPECT_TRUE(ShieldObject::allShieldObjects().empty());
}

// Three states spread their thresholds from 0 to the full lives, but one state has nothing to
// spread over. It must go at the first hit, with lives falling from 3 to 2 and the shield still
// standing.
TEST_F(ShieldTest, ASingleDamageStateHidesAtTheFirstHitTheShieldSurvives) {
    bootWoodwork();
    ShieldObject* s = shield({3, 0, 0}, "OnePlankShield");
    ASSERT_EQ(s->damageStateObjects.size(), 1u);
    EXPECT_TRUE(s->damageStateObjects[0]->activeSelf());
    s->recieveDamage(1);
    EXPECT_FALSE(s->damageStateObjects[0]->activeSelf());
    EXPECT_FLOAT_EQ(s->lifes, 2);
    frames(1);
    EXPECT_TRUE(s->object()->activeSelf());
}

TEST_F(ShieldTest, FlyingObjectsAlwaysCountRestingOnesOnlyWhenFast) {
    bootWoodwork();
    struct Case {
        const char* what;
        float speed;
        bool flying, counts;
    } cases[] = {
        {"a slow push", 3, false, false}, {"a fast roll", 12, false, true}, {"a slow flight", 3, true, true}};
    // The shields stand 4 apart, at -4, 0 and 4, so a ball left from one case doesn't reach the
    // next shield.
    float x = -4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShieldObject* s = shield({x, 0, 0});
        s->activate(nullptr);
        tb::ThrowObject* ball = throwable("Ball", {x, 0.7f, -1});
        frames(20); // the raise is over
        ball->body->setPosition({x, c.flying ? 0.7f : 0.25f, -1});
        // Nobody throws this ball: its height and the frozen Y are all that set the flying case
        // apart. Without the freeze it would drop on its way to the shield.
        if (c.flying) ball->body->setConstraints(eng::RigidbodyConstraints::FreezePositionY);
        // Discrete contacts: the continuous sweep reports the speed it clamped to, not the speed of the hit.
        ball->body->setCollisionDetectionMode(eng::CollisionDetectionMode::Discrete);
        ball->body->setVelocity({0, 0, c.speed});
        frames(60);
        EXPECT_FLOAT_EQ(s->lifes, c.counts ? 2.0f : 3.0f);
        x += 4;
    }
}

// The thrown object ends its flight on the contact that hits the shield; the hit counts as a
// flying one whichever of the two hears of the contact first.
TEST_F(ShieldTest, ASlowThrowCountsWhicheverSideHandlesTheContactFirst) {
    bootWoodwork();
    float x = -4;
    // Contacts go first to the collider that joined the physics scene first; a shield's joins when
    // it is raised.
    for (bool shieldFirst : {true, false}) {
        SCOPED_TRACE(shieldFirst ? "shield raised first" : "throwable made first");
        ShieldObject* s = shield({x, 0, 0});
        if (shieldFirst) s->activate(nullptr);
        tb::ThrowObject* ball = throwable("Ball", {x, 0.7f, -1});
        if (!shieldFirst) s->activate(nullptr);
        frames(20); // the raise is over
        ball->body->setPosition({x, 0.7f, -1});
        ball->body->setCollisionDetectionMode(eng::CollisionDetectionMode::Discrete);
        ball->flyAsThrowOf(hero);
        ball->body->setConstraints(eng::RigidbodyConstraints::FreezePositionY);
        ball->body->setVelocity({0, 0, 3});
        frames(60);
        EXPECT_FALSE(ball->isInFly()) << "the contact ended the flight";
        EXPECT_FLOAT_EQ(s->lifes, 2.0f);
        x += 8;
    }
}

TEST_F(ShieldTest, RaisingGrowsTheShieldOrBringsItOutOfTheWoodOnTheHerosBack) {
    bootWoodwork();
    // Plain: from a tenth of its scale, back to full in 0.3 s.
    ShieldObject* plain = shield({3, 0, 0});
    plain->activate(nullptr);
    EXPECT_NEAR(plain->transform().localScale().x, 0.1f, 1e-5f);
    frames(20);
    EXPECT_NEAR(plain->transform().localScale().x, 1, 1e-4f);

    // From the back: it starts on the top wood slot, passes nothing while it grows, and lands on its place.
    ShieldObject* s = shield({-3, 0, 1});
    // Must be set before activate(), which chooses between the two animations.
    s->useActivationAnimFromHeroBack = true;
    // With no wood on the back there would be no top slot for the shield to start from.
    hero->addWoodOnBack(2);
    eng::SceneObject* wood = hero->getTopBackWoodObject();
    ASSERT_NE(wood, nullptr);
    const int layer = s->object()->layer();
    const int noHit = engine->content.layers().nameToLayer("NO_HIT_PHYS_LAYER");
    s->activate(wood);
    EXPECT_NEAR(Vec3::distance(s->transform().position(), wood->transform().position()), 0, 1e-4f);
    EXPECT_EQ(s->transform().parent(), nullptr) << "back under its own parent";
    EXPECT_EQ(s->object()->layer(), noHit);
    // The layer change has to reach the children too, both on the way out and when it is undone at
    // the end.
    EXPECT_EQ(tb::SceneObjectHelper::findInChildren(s->object(), "PlankTop")->layer(), noHit);
    frames(22);
    EXPECT_NEAR(Vec3::distance(s->transform().position(), {-3, 0, 1}), 0, 1e-4f);
    EXPECT_NEAR(s->transform().localScale().x, 1, 1e-4f);
    EXPECT_EQ(s->object()->layer(), layer);
    EXPECT_EQ(tb::SceneObjectHelper::findInChildren(s->object(), "PlankTop")->layer(), layer);

    // Raised once only.
    const int raised = tb::WoodworkReport::counts().shieldsRaised;
    s->activate(wood);
    EXPECT_EQ(tb::WoodworkReport::counts().shieldsRaised, raised);
}

// With 3 wood and a price of 2, only one shield can be paid for. The later registered one is,
// leaving 1. One more wood makes 2, which raises the earlier shield and leaves 0.
TEST_F(ShieldTest, TheHeroRaisesTheShieldsItStandsByThatItsWoodPaysForTheLaterRegisteredFirst) {
    bootWoodwork();
    startLevel();
    ShieldObject* first = shield(heroPos() + Vec3(1.2f, 0, 0));   // costs 2
    ShieldObject* second = shield(heroPos() + Vec3(-1.2f, 0, 0)); // costs 2
    ShieldObject* far = shield(heroPos() + Vec3(0, 0, 1.6f));     // out of reach
    frames(1);
    hero->addWoodOnBack(3);
    frames(1);
    EXPECT_FALSE(first->isActive);
    EXPECT_TRUE(second->isActive);
    EXPECT_EQ(hero->numWoodsOnBack, 1);
    hero->addWoodOnBack(1);
    frames(1);
    EXPECT_TRUE(first->isActive);
    EXPECT_EQ(hero->numWoodsOnBack, 0);
    EXPECT_EQ(shownSlots(*hero), 0);

    // Enough wood for two shields, yet nothing is spent, so distance alone keeps the far one down
    // at 1.6.
    hero->addWoodOnBack(4);
    frames(1);
    EXPECT_FALSE(far->isActive);
    EXPECT_EQ(hero->numWoodsOnBack, 4);
    // Both in range and paid for in one frame.
    ShieldObject* a = shield(heroPos() + Vec3(1, 0, 0.5f));
    ShieldObject* b = shield(heroPos() + Vec3(-1, 0, 0.5f));
    frames(1);
    EXPECT_TRUE(a->isActive);
    EXPECT_TRUE(b->isActive);
    EXPECT_EQ(hero->numWoodsOnBack, 0);
}

} // namespace tbtest
