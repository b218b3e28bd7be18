// The scene change behind a fade: timings at speed 2, the load under the covered screen, the
// dropped second request and the overlay's end.
#include "../support/game_fixture.h"
#include "game/core/fade_effect_scene_load.h"

using namespace tb;
using tbtest::GameFixture;

namespace {
// Times scene fades by the engine's clock. SetUp writes and loads a one-object scene, so the load
// count stands at 1 before a test makes its request. The overlay lives in the persistent scene,
// where it outlasts the load it covers; fader looks there and gives null when there is none.
struct FadeTest : GameFixture {
    void SetUp() override {
        content.write("scenes/Plain.json", R"({"objects": [{"name": "Thing"}]})");
        engine = std::make_unique<eng::Engine>(content.config());
        std::vector<std::string> errors;
        ASSERT_TRUE(engine->loadContent(errors));
        ASSERT_TRUE(engine->scenes.loadSceneNow("Plain"));
        frames(1);
    }
    Fader* fader() {
        for (eng::SceneObject* r : engine->world.persistentScene().rootObjects())
            if (r->name == "Fader") return r->getComponent<Fader>();
        return nullptr;
    }
};
} // namespace

TEST_F(FadeTest, CoversTheScreenLoadsAndClearsInHalfASecondEachWay) {
    double coveredAt = -1, endedAt = -1;
    const double requestedAt = engine->time.realtimeSinceStartup;
    FadeEffectSceneLoad::Fade(
        "Plain", eng::Color::black(), 2, [&] { coveredAt = engine->time.realtimeSinceStartup; },
        [&] { endedAt = engine->time.realtimeSinceStartup; });
    EXPECT_TRUE(FadeEffectSceneLoad::areWeFading());
    ASSERT_NE(fader(), nullptr);
    EXPECT_EQ(fader()->alpha, 0);
    seconds(0.25);
    // At speed 2 the alpha after a quarter of a second is 2 x 0.25 = 0.5.
    EXPECT_NEAR(fader()->alpha, 0.5f, 0.04f);
    EXPECT_EQ(engine->scenes.loadCount(), 1);

    ASSERT_TRUE(runUntil([&] { return coveredAt >= 0; }, 1));
    // Callbacks come on a frame and not at an exact time, hence the margin of one and a half
    // frames.
    EXPECT_NEAR(coveredAt - requestedAt, 0.5, 1.5 / 60);
    EXPECT_EQ(engine->scenes.loadCount(), 2) << "the scene loads at the end of the covering frame";
    EXPECT_TRUE(fader()->isFadeIn);

    ASSERT_TRUE(runUntil([&] { return endedAt >= 0; }, 1));
    EXPECT_NEAR(endedAt - coveredAt, 0.5, 1.5 / 60);
    EXPECT_FALSE(FadeEffectSceneLoad::areWeFading());
    frames(1);
    EXPECT_EQ(fader(), nullptr) << "the overlay removes itself";
}

TEST_F(FadeTest, RequestDuringAFadeIsDroppedWithItsCallbacks) {
    int first = 0, second = 0;
    FadeEffectSceneLoad::Fade(
        "Plain", eng::Color::black(), 2, [&] { ++first; }, [&] { ++first; });
    frames(3);
    FadeEffectSceneLoad::Fade(
        "Plain", eng::Color::white(), 10, [&] { ++second; }, [&] { ++second; });
    EXPECT_EQ(fader()->fadeColor, eng::Color::black());
    ASSERT_TRUE(runUntil([&] { return !FadeEffectSceneLoad::areWeFading(); }, 2));
    // Both callbacks of the first fade raise the same counter, so 2 stands for covered and ended.
    // The load count below is the load in SetUp plus one.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(engine->scenes.loadCount(), 2);
}

TEST_F(FadeTest, FadesOnGameTime) {
    engine->time.timeScale = 0.5f;
    bool covered = false;
    FadeEffectSceneLoad::Fade("Plain", eng::Color::black(), 2, [&] { covered = true; });
    // At half scale, 0.6 s is 0.3 s of game time, short of the 0.5 s needed to cover. The next 0.5
    // s bring it to 0.55 s, just past it.
    seconds(0.6);
    EXPECT_FALSE(covered) << "half speed at half the time scale";
    seconds(0.5);
    EXPECT_TRUE(covered);
}
