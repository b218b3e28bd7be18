// The show effects of a fight: a kill's burst comes as a visual-only copy at the fighter, dropped
// when its particles are done; a breaking crate bursts where it broke; and a fight goes exactly as it
// goes without the effects.
#include "../characters/fight_fixture.h"
#include "engine/loop/world_state_hash.h"
#include "engine/render/particle_system.h"
#include "game/core/effects.h"

namespace tbtest {

// Stages one scripted fight and checks which effects it shows and that they do not alter it. The
// constructor copies the effect templates into the test content, which has to happen before boot
// loads it. A test then calls addEffects, which looks those templates up, and after that fight, or
// breaks a crate itself. Spawned bursts are found by name among the roots of the active scene.
struct EffectsTest : FightFixture {
    EffectsTest() {
        std::filesystem::copy(std::filesystem::path(TB_CONTENT_DIR) / "templates" / "Effects.json",
                              content.dir / "templates" / "Effects.json");
    }
    void addEffects() {
        eng::SceneObject* o = eng::SceneObject::create("Effects");
        o->setVisualOnly(true);
        auto* fx = o->addComponent<tb::Effects>();
        for (const char* name : {"HitSparks", "HitFlash"})
            fx->hit.emplace_back(engine->content.findTemplate(name));
        for (const char* name : {"KillStars", "KillFlash", "KillDust"})
            fx->kill.emplace_back(engine->content.findTemplate(name));
        for (const char* name : {"CrateSplinters", "CrateDust", "CrateFlash"})
            fx->crateBreak.emplace_back(engine->content.findTemplate(name));
    }
    // A thrown crate comes back and downs the player; true when it is down.
    TestFighter* player = nullptr;
    bool fight() {
        startLevel();
        player = fighter({0, 0, -4}, 0, true);
        fighter({0, 0, 4}, 180);
        // The crate lies 0.6 to the side and 0.8 ahead, 1 unit away along the ground, so the
        // player picks it up with no input from the test.
        tb::ThrowObject* crate = throwable("Crate", {0.6f, 0.35f, -3.2f});
        if (!runUntil([&] { return player->throwObject.get() == crate; }, 1)) return false;
        // Catching is turned off after the pick-up, so the returning crate strikes the player
        // instead of being caught again.
        player->canCatchThrownObjects = false;
        return runUntil([&] { return player->isDead; }, 7);
    }
    eng::SceneObject* rootNamed(const std::string& name) {
        // Objects being destroyed are passed over, so a burst already dropped counts as gone.
        for (eng::SceneObject* o : engine->world.activeScene().rootObjects())
            if (o->name == name && !o->isDestroying()) return o;
        return nullptr;
    }
};

TEST_F(EffectsTest, AKillShowsAVisualOnlyBurstAndDropsItWhenDone) {
    boot();
    addEffects();
    ASSERT_TRUE(fight());
    eng::SceneObject* burst = rootNamed("KillStars");
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->visualOnly());
    EXPECT_LT((burst->transform().position() - player->transform().position()).length(), 1.5f);
    frames(1);
    EXPECT_GT(burst->getComponent<eng::ParticleSystem>()->particleCount(), 0);
    frames(90);
    EXPECT_EQ(rootNamed("KillStars"), nullptr) << "dropped once its particles are gone";
}

TEST_F(EffectsTest, ABreakingCrateBurstsWhereItBroke) {
    boot();
    addEffects();
    tb::ThrowObject* crate = throwable("BreakableCrate", {1, 0.5f, 2});
    frames(2);
    // Copied before the break, since the crate may no longer exist when the bursts are compared
    // with it.
    const eng::Vec3 at = crate->transform().position();
    crate->breakByParts();
    frames(1);
    for (const char* name : {"CrateSplinters", "CrateDust", "CrateFlash"}) {
        eng::SceneObject* fx = rootNamed(name);
        ASSERT_NE(fx, nullptr) << name;
        EXPECT_TRUE(fx->visualOnly()) << name;
        EXPECT_LT((fx->transform().position() - at).length(), 0.01f) << name;
    }
}

TEST_F(EffectsTest, AFightGoesTheSameWithAndWithoutTheEffects) {
    struct Run {
        int frames;
        eng::WorldStateHash hash;
    };
    auto run = [&](bool effects) {
        boot();
        if (effects) addEffects();
        EXPECT_TRUE(fight());
        Run r{int(engine->time.frameCount), eng::hashWorldState(*engine)};
        // The engine goes after the hash is taken, so the second fight does not start from what
        // the first one left.
        engine.reset();
        return r;
    };
    const Run plain = run(false), shown = run(true);
    EXPECT_EQ(shown.frames, plain.frames);
    // The random state is compared as well: an effect that drew from the game's numbers would
    // change what follows, even if bodies and poses still agreed here.
    EXPECT_EQ(shown.hash.random, plain.hash.random);
    EXPECT_EQ(shown.hash.bodies, plain.hash.bodies);
    EXPECT_EQ(shown.hash.poses, plain.hash.poses);
}

} // namespace tbtest
