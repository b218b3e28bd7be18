// The sound service: plays counted by name, unknown names, the output failing softly, and sound never
// moving the game's random draws.
#include "../../support/temp_content.h"
#include "engine/audio/audio.h"
#include <cstdlib>
#include <gtest/gtest.h>

using namespace eng;

namespace {

struct AudioFixture : ::testing::Test {
    TempContent tc;
    std::unique_ptr<Engine> engine;
    void SetUp() override {
        tc.write("sounds/catch.json", R"({"sustain": 0.05, "decay": 0.05, "pitchVariation": 0.1})");
        tc.write("sounds/kill.json", R"({"waveform": "noise", "sustain": 3})"); // outlasts any test
        tc.write("sounds/ui/tap.json", R"({"sustain": 0.01})");
        engine = std::make_unique<Engine>(tc.config());
        std::vector<std::string> errors;
        ASSERT_TRUE(engine->loadContent(errors));
        log::resetCounters();
    }
};

} // namespace

TEST_F(AudioFixture, CountsEveryPlayByNameInTheReport) {
    Audio& a = engine->audio;
    EXPECT_TRUE(a.has("ui/tap"));
    a.play("kill");
    a.play("catch");
    a.setEnabled(false); // counted whether or not it is heard
    a.play("catch");
    a.play("ui/tap");
    nlohmann::ordered_json report;
    a.writeReport(report);
    EXPECT_EQ(report.dump(), R"({"catch":2,"kill":1,"ui/tap":1})");
    EXPECT_EQ(a.recentPlays(), (std::vector<std::string>{"kill", "catch", "catch", "ui/tap"}));
    a.writeOutputReport(report);
    EXPECT_EQ(report["output"], "none");
    EXPECT_EQ(report["enabled"], false);
}

TEST_F(AudioFixture, AnUnknownSoundIsLoggedOnceAndNotCounted) {
    for (int i = 0; i < 3; ++i) engine->audio.play("missing");
    EXPECT_EQ(log::errors().size(), 1u);
    nlohmann::ordered_json report;
    engine->audio.writeReport(report);
    EXPECT_TRUE(report.empty());
}

TEST_F(AudioFixture, PlaysNeverMoveTheGameRandomDraws) {
    Engine& e = *engine;
    Random reference(e.config.seed);
    for (int i = 0; i < 5; ++i) e.audio.play("catch");
    EXPECT_EQ(e.random.nextU32(), reference.nextU32());
}

TEST_F(AudioFixture, NoDeviceFailsSoftlyOnce) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Audio& a = engine->audio;
    EXPECT_FALSE(a.openOutput());
    EXPECT_FALSE(a.openOutput()); // not tried again
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(log::warnings().size(), 1u);
    a.play("catch");
    EXPECT_EQ(a.plays("catch"), 1);
    EXPECT_EQ(a.mixer().playing(), 0);
    nlohmann::ordered_json report;
    a.writeOutputReport(report);
    EXPECT_EQ(report["output"], "unavailable");
    EXPECT_EQ(report["openFailures"], 1);
}

// Through a real SDL_mixer device (SDL's file-writing driver, so no sound card is needed): a full-screen
// advert stops what plays and keeps new plays silent, still counted, until it ends.
TEST_F(AudioFixture, AFullScreenAdvertSilencesTheDevice) {
    const std::string file = tc.path() + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Audio& a = engine->audio;
    const bool opened = a.openOutput();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    if (!opened) GTEST_SKIP() << "SDL has no disk audio driver here";
    auto playing = [&a] {
        std::lock_guard<std::mutex> hold(a.mixerLock());
        return a.mixer().playing();
    };
    a.play("kill");
    EXPECT_EQ(playing(), 1);
    a.frame(1, true);
    EXPECT_EQ(playing(), 0);
    a.play("kill");
    EXPECT_EQ(playing(), 0);
    a.frame(1, false);
    a.play("kill");
    EXPECT_EQ(playing(), 1);
    a.setEnabled(false); // the switch stops what plays too
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(a.plays("kill"), 3);
    nlohmann::ordered_json report;
    a.writeOutputReport(report);
    EXPECT_EQ(report["output"], "device");
}
