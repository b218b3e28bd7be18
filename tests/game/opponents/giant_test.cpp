// Giants: lives, runs and critical hits, the face, the hats and the lives bar.
#include "../characters/fight_fixture.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/scene_object_helper.h"
#include "game/opponents/giant_extended.h"
#include "game/opponents/giant_hats.h"
#include "game/opponents/giant_lifes_progress.h"
#include <cmath>

namespace tbtest {
namespace {

using tb::GiantExtended;

struct GiantTest : FightFixture {
    // Adding a half before the cast rounds to the nearest frame, so a quotient that lands just
    // under a whole number does not lose a frame.
    void seconds(double s) { frames(int(s / kFightFrame + 0.5)); }
    // A new run in the same process.
    void fresh() {
        // Takes the whole scene down with the engine, so object pointers from an earlier pass are
        // dead afterwards. The loops below call it first and then boot() again before they touch
        // anything.
        engine.reset();
    }
    // The shipped giant: 3 lives between runs, 2 runs, so 9 lives.
    GiantExtended* giant(eng::Vec3 pos = {0, 0, 4}) {
        return spawn("Giant", pos, 180)->getComponent<GiantExtended>();
    }
    // A hit of `damage` lives from a fresh object, as a throw would deliver it.
    void hit(GiantExtended* g, float damage) {
        // The ball lies off to the side at (8, 0.5, 8), and the hit is delivered by a direct call,
        // so neither flight nor collision decides whether it lands.
        tb::ThrowObject* obj = throwable("Ball", {8, 0.5f, 8});
        obj->giantDammage = damage;
        g->onGiantHit(obj);
    }
    // Lets a scheduled run start and finish.
    void finishRun(GiantExtended* g) {
        // The order matters: a run starts with a delay, and waiting for the end first would return
        // at once because the flag is still false. Neither wait is asserted, so callers check the
        // outcome themselves.
        runUntil([&] { return g->giant.isGiantMoving; }, 1);
        runUntil([&] { return !g->giant.isGiantMoving; }, 10);
    }
};

TEST_F(GiantTest, NineLivesRunAfterTheThirdAndSixthAndDieAtZero) {
    // With no critical hits a hit costs exactly its damage, which makes the hit numbers below
    // predictable.
    boot(R"("giantCriticalHitProbabilityPerc": 0)");
    startLevel();
    fighter({0, 0, -4}, 0, true);
    GiantExtended* g = giant();
    frames(2);
    // Lives are the hits per stretch times one more than the runs: 3 * (2 + 1) = 9.
    ASSERT_FLOAT_EQ(g->giant.initGiantLifes, 9);

    std::vector<int> runsAfter;
    for (int h = 1; h <= 9; ++h) {
        hit(g, 1);
        // A run starts 0.5 s of real time after the hit that ends a stretch, once the hit
        // reaction is over.
        if (runUntil([&] { return g->giant.isGiantMoving; }, 3)) {
            runsAfter.push_back(h);
            // The next hit has to wait for the run to end, since a running giant ignores hits and
            // the count would slip. After a hit that starts no run, the full 3 s wait above passes
            // instead.
            finishRun(g);
        }
    }
    // The ninth hit also ends a stretch of three, but it leaves no lives, so it kills and adds no
    // third run.
    EXPECT_EQ(runsAfter, (std::vector<int>{3, 6}));
    EXPECT_TRUE(g->isDead);
    EXPECT_FLOAT_EQ(g->giant.giantLifes, 0);
    EXPECT_EQ(controller().numEnemyHits, 9);
}

TEST_F(GiantTest, DamageThatEndsTheLivesKillsWithoutARunAndHitsWhileRunningAreIgnored) {
    boot(R"("giantCriticalHitProbabilityPerc": 0)");
    startLevel();
    fighter({0, 0, -4}, 0, true);
    GiantExtended* g = giant();
    frames(2);
    g->giant.giantLifes = 4; // one life to the next run, three after it

    g->giant.isGiantMoving = true;
    // The flag is set by hand, so the giant stands still; 5 damage against 4 lives would kill it
    // if the hit counted.
    hit(g, 5);
    EXPECT_FLOAT_EQ(g->giant.giantLifes, 4); // running: nothing counts
    g->giant.isGiantMoving = false;

    // One hit passes both the run mark at 3 lives and zero, and death has to win. The 0.7 s that
    // follow outlast the 0.5 s start delay, so a run scheduled by mistake would show up.
    hit(g, 5);
    seconds(0.7);
    EXPECT_TRUE(g->isDead);
    EXPECT_FALSE(g->giant.isGiantMoving);
    EXPECT_TRUE(g->usesRagdoll());
}

TEST_F(GiantTest, CriticalHitsMultiplyOnlyWithAProbabilityAboveZero) {
    struct Case {
        int probabilityPerc;
        // Counted from the full 9 lives: 8 means the hit cost 1, and 7 means it cost 1 * 2.
        float lifesAfterOneHit;
    };
    for (Case c : {Case{0, 8}, Case{100, 7}}) {
        SCOPED_TRACE(c.probabilityPerc);
        fresh();
        boot(R"("giantCriticalHitProbabilityPerc": )" + std::to_string(c.probabilityPerc) +
             R"(, "giantCriticalHitDamageMultiplier": 2)");
        startLevel();
        fighter({0, 0, -4}, 0, true);
        GiantExtended* g = giant();
        frames(2);
        g->giantConfig.numHitsToMove = 100; // no runs in between
        // Whether a hit is critical is a matter of chance, so several hits are tried; at 0 and at
        // 100 percent they must all come out alike.
        for (int i = 0; i < 4; ++i) {
            const float before = g->giant.giantLifes;
            hit(g, 1);
            frames(1);
            EXPECT_FLOAT_EQ(before - g->giant.giantLifes, 9 - c.lifesAfterOneHit);
            // Gives the lives back so that each pass measures from the same count; four critical
            // hits would otherwise leave just 1 of the 9.
            g->giant.giantLifes = before;
        }
    }
}

TEST_F(GiantTest, RunsAroundTheCircleOrStraightEndOnTheCirclePointOfTheChosenAngle) {
    for (float throughScene : {0.0f, 100.0f}) {
        SCOPED_TRACE(throughScene);
        fresh();
        boot();
        startLevel();
        fighter({0, 0, -4}, 0, true);
        // The giant looks towards -z, so the circle's centre lies one radius ahead of it: from z =
        // 4 with radius 2 that is z = 2, with x staying 1. The odd x shows that the centre follows
        // the giant's place and not the origin.
        GiantExtended* g = giant({1, 0, 4});
        // The two extremes take chance out of the choice: 0 gives a run along the circle, 100 a
        // straight one through the scene.
        g->giantRunningThroughSceneProb = throughScene;
        g->giantConfig.positionsOnCircle = {90}; // a single point: every run goes there
        g->giantConfig.walkRadius = 2;
        frames(2);
        // The second run begins where the first one ended. Arriving at the same point again shows
        // that the centre stays fixed and is not worked out anew from the current position.
        for (int run = 0; run < 2; ++run) {
            g->startGiantMove();
            EXPECT_EQ(g->giant.isGiantRunningByCircle, throughScene == 0);
            finishRun(g);
            EXPECT_EQ(g->giant.lastGiantTargetPosOnCircId, 0);
            // Centre (1, ., 2), radius 2: angle 90 degrees is (3, ., 2).
            const eng::Vec3 p = g->transform().position();
            EXPECT_NEAR(p.x, 3, 0.05);
            EXPECT_NEAR(p.z, 2, 0.05);
        }
    }
}

TEST_F(GiantTest, TheFaceTurnsAngryAfterAHitAndDeadAfterTheKillOnlyWithAnAngryTexture) {
    for (bool angry : {true, false}) {
        SCOPED_TRACE(angry);
        fresh();
        boot(R"("giantCriticalHitProbabilityPerc": 0)");
        startLevel();
        fighter({0, 0, -4}, 0, true);
        GiantExtended* g = giant();
        eng::SceneObject* face = g->animator->getBoneTransform(eng::HumanBone::Head)->object();
        g->faceObject = face;
        // An empty angry texture switches off every face change, the dead look included, as the
        // second pass checks.
        if (!angry) g->faceAngryTexture.clear();
        frames(2);
        eng::Renderer* r = nullptr;
        for (eng::Renderer* each : face->getComponentsInChildren<eng::Renderer>())
            if (each->object()->name == "Face") r = each;
        ASSERT_NE(r, nullptr);
        // Asks for the drawn material at each call instead of keeping it, because the giant may
        // put its own copy in place of the shared one between two checks.
        auto texture = [&] { return r->drawnMaterial()->texture; };

        hit(g, 1);
        // No frame has passed since the hit, so the new look must be set within the hit call
        // itself; the same goes for kill() below.
        EXPECT_EQ(texture(), angry ? "face_angry" : "face");
        seconds(1.5); // the angry look lasts 1.3 s of real time
        EXPECT_EQ(texture(), "face");
        g->kill();
        EXPECT_EQ(texture(), angry ? "face_dead" : "face");
        // The face material is the giant's own: the shared one keeps its texture.
        EXPECT_EQ(r->sharedMaterial->texture, "face");
    }
}

struct GiantHatsTest : GiantTest {
    // A hat holder with two hats, each with one collider; the settings list both.
    void bootWithHats(bool withGiant) {
        boot(R"("giantCriticalHitProbabilityPerc": 0)");
        startLevel();
        tb::CharacterLinks::get().hero = fighter({0, 0, -4}, 0, true);
        if (withGiant) g = giant();
        eng::SceneObject* holder = eng::SceneObject::create("Hats");
        holder->addComponent<eng::Rigidbody>();
        // The third child also gets a collider but is left out of the settings' hat list; it
        // stands for a helper object that must be gone once the hats have started.
        for (const char* name : {"HatA", "HatB", "GiantForHatsConfig"}) {
            eng::SceneObject* hat = eng::SceneObject::create(name, &holder->transform());
            hat->addComponent<eng::BoxCollider>();
        }
        // The settings resolve their hat paths at load; in code the references are set directly.
        auto* cfg = const_cast<tb::GameSettings*>(tb::GameSettings::config());
        cfg->giantHats = {tb::SceneObjectHelper::getChildByName(holder, "HatA"),
                          tb::SceneObjectHelper::getChildByName(holder, "HatB")};
        // Added after the hat list is filled, so that its start steps find both hats in the
        // settings.
        hats = holder->addComponent<tb::GiantHats>();
        holder->setActive(true);
        frames(2);
    }
    // The index is the place in the settings' list, the same one ActivateHat takes; only 0 and 1
    // exist here.
    eng::Collider* collider(int i) {
        return tb::GameSettings::config()->giantHats[size_t(i)]->getComponent<eng::Collider>();
    }
    // Stays null after bootWithHats(false), so only tests that asked for a giant may use it.
    GiantExtended* g = nullptr;
    tb::GiantHats* hats = nullptr;
};

TEST_F(GiantHatsTest, TheChosenHatSitsOnTheHeadWithItsCollidersOffAndAnotherChoiceGivesThemBack) {
    bootWithHats(true);
    // The holder itself moves under the head bone, so whichever hat is shown follows the
    // animation.
    EXPECT_EQ(hats->transform().parent(), g->animator->getBoneTransform(eng::HumanBone::Head));
    EXPECT_EQ(tb::SceneObjectHelper::getChildByName(hats->object(), "GiantForHatsConfig"), nullptr);

    tb::GiantHats::ActivateHat(0);
    EXPECT_TRUE(tb::GameSettings::config()->giantHats[0]->activeSelf());
    EXPECT_FALSE(collider(0)->enabled());
    tb::GiantHats::ActivateHat(1);
    EXPECT_FALSE(tb::GameSettings::config()->giantHats[0]->activeSelf());
    EXPECT_TRUE(collider(0)->enabled());
    EXPECT_FALSE(collider(1)->enabled());
    // A number past the list is not ignored: it still takes off hat 1 and turns that hat's
    // collider back on.
    tb::GiantHats::ActivateHat(7); // no such hat: none shows
    EXPECT_FALSE(tb::GameSettings::config()->giantHats[1]->activeSelf());
    EXPECT_TRUE(collider(1)->enabled());
}

TEST_F(GiantHatsTest, TheHatFliesOffAwayFromTheHeroThroughTheDefaultLayerAndTheNextSceneCollidesAgain) {
    bootWithHats(true);
    tb::GiantHats::ActivateHat(0);
    // Cutting the lives to 1 lets a single hit kill, with no runs on the way.
    g->giant.giantLifes = 1;
    hit(g, 1);
    ASSERT_TRUE(g->isDead);
    EXPECT_EQ(hats->transform().parent(), nullptr);
    EXPECT_TRUE(collider(0)->enabled());
    EXPECT_FALSE(hats->body->isKinematic());
    EXPECT_EQ(hats->object()->layer(), tb::GiantHats::kFlyingLayer);
    EXPECT_TRUE(eng::Physics::getIgnoreLayerCollision(0, tb::GiantHats::kFlyingLayer));
    const float startZ = hats->transform().position().z;
    seconds(0.5);
    EXPECT_GT(hats->transform().position().z, startZ); // the hero stands at -z
    // 3.3 s after the kill the flight is over, and both the holder and the hat under it are back
    // on layer 0.
    seconds(2.8);
    EXPECT_EQ(hats->object()->layer(), 0);
    EXPECT_EQ(tb::GameSettings::config()->giantHats[0]->layer(), 0);
    // The ignored layer pair is engine-wide state and not part of the hat, so it outlives the
    // hat's return to layer 0 and is cleared only by the scene load below.
    EXPECT_TRUE(eng::Physics::getIgnoreLayerCollision(0, tb::GiantHats::kFlyingLayer)) << "for the rest of the level";

    // The next level's scenery on layer 16 (columns) stops resting balls again.
    ASSERT_TRUE(engine->scenes.loadSceneNow("Fight"));
    EXPECT_FALSE(eng::Physics::getIgnoreLayerCollision(0, tb::GiantHats::kFlyingLayer));
}

TEST_F(GiantHatsTest, ALevelWithoutAGiantHidesTheHolder) {
    bootWithHats(false);
    EXPECT_FALSE(hats->object()->activeSelf());
}

// The bar: 12 lives at 30 units each, marks after every 3.
TEST_F(GiantTest, TheLivesBarIsAsWideAsTheLivesWithAMarkPerRunAndItsFillClamps) {
    boot();
    eng::SceneObject* canvas = eng::SceneObject::create("Canvas");
    canvas->addComponent<eng::Canvas>();
    canvas->setActive(true);
    auto image = [&](const char* name, eng::Vec2 size) {
        eng::SceneObject* o = eng::SceneObject::create(name, &canvas->transform());
        o->addComponent<eng::RectTransform>()->setSizeDelta(size);
        o->setActive(true);
        return o->addComponent<eng::Image>();
    };
    eng::SceneObject* barObj = eng::SceneObject::create("Bar", &canvas->transform());
    auto* bar = barObj->addComponent<tb::GiantLifesProgress>();
    // The background starts 20 units wider than the fill, and that margin must survive the resize:
    // 360 + 20 = 380.
    bar->fillUnder = image("Under", {120, 50});
    bar->fillImage = image("Fill", {100, 30});
    bar->delimiter = image("Mark", {4, 40});
    barObj->setActive(true);

    // No giant is needed, as the bar takes its size from this data alone: 3 * (3 + 1) = 12 lives,
    // times 30 units gives 360.
    tb::GiantData cfg;
    cfg.numHitsToMove = 3;
    cfg.numMovesToDie = 3;
    bar->init(cfg);
    auto* fill = bar->fillImage->getComponent<eng::RectTransform>();
    EXPECT_FLOAT_EQ(fill->size().x, 360);
    EXPECT_FLOAT_EQ(bar->fillUnder->getComponent<eng::RectTransform>()->size().x, 380);
    // Finds the fill's left end, so that the marks can be measured from where the bar begins.
    const float left = fill->transform().localPosition().x - 360 * fill->anchorMin().x;
    std::vector<float> marks;
    // Copies of the mark land beside the original under the canvas. The original is only a pattern
    // and stays hidden, which is why inactive ones are skipped.
    for (eng::Transform* ch : canvas->transform().children())
        if (ch->object()->name == "Mark" && ch->object()->activeSelf())
            marks.push_back(ch->localPosition().x - left);
    // Three lives of 30 units make 90 a step; the bar's own end at 360 gets no mark.
    EXPECT_EQ(marks, (std::vector<float>{90, 180, 270}));
    EXPECT_FALSE(bar->delimiter->object()->activeSelf());

    // With false only the target moves and the fill glides after it; with true, as in the next
    // call, the shown value jumps at once. Either way the percentage is held between 0 and 100.
    bar->setPerc(150, false);
    EXPECT_FLOAT_EQ(bar->targetCoef, 1);
    bar->setPerc(-5, true);
    EXPECT_FLOAT_EQ(bar->curCoef, 0);
    EXPECT_FLOAT_EQ(bar->fillImage->fillAmount, 0);
    bar->setPerc(70, false);
    seconds(0.5); // 70 percent of the bar a second: half way there
    EXPECT_NEAR(bar->curCoef, 0.35, 0.03);
    // At that speed 1.5 s would reach 1.05, so this also checks that the fill stops exactly at its
    // target.
    seconds(1);
    EXPECT_FLOAT_EQ(bar->fillImage->fillAmount, 0.7f);
}

} // namespace
} // namespace tbtest
