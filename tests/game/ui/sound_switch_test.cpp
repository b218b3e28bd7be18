// The speaker button: a tap mutes every sound, the choice is saved under its own key and a relaunch
// starts muted.
#include "../../support/temp_content.h"
#include "engine/ui/button.h"
#include "game/core/platform.h"
#include "game/ui/sound_switch.h"
#include <gtest/gtest.h>

namespace {

struct SoundSwitchTest : ::testing::Test {
    TempContent content;
    // Declared after content because its initializer calls content.path(), and members are built
    // in declaration order.
    std::string dataDir = content.path() + "/data";
    std::unique_ptr<eng::Engine> engine;

    SoundSwitchTest() {
        content.write("sounds/button_tap.json", R"({"sustain": 0.02})");
        content.write("scenes/Hud.json", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "SoundBtn", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                    {"type": "Button"}, {"type": "SoundSwitch"}],
                 "children": [{"name": "Off", "active": false, "components": [{"type": "RectTransform"}]}]}]}]})");
    }
    // A launch: a fresh engine on the same data directory, the scene loaded.
    void launch() {
        engine.reset();
        eng::EngineConfig cfg = content.config();
        cfg.dataDir = dataDir;
        engine = std::make_unique<eng::Engine>(cfg);
        std::vector<std::string> errors;
        ASSERT_TRUE(engine->loadContent(errors)) << (errors.empty() ? "" : errors[0]);
        ASSERT_TRUE(engine->scenes.loadSceneNow("Hud"));
        tb::platform::soundButtonTaps(); // as the settings object does at start-up
    }
    eng::SceneObject* button() { return engine->world.activeScene().rootObjects()[0]->transform().children()[0]->object(); }
    bool offShown() { return button()->transform().children()[0]->object()->activeSelf(); }
};

} // namespace

TEST_F(SoundSwitchTest, ATapMutesAndTheChoiceSurvivesARelaunch) {
    launch();
    EXPECT_TRUE(engine->audio.enabled()); // on when never chosen
    EXPECT_FALSE(offShown());
    button()->getComponent<eng::Button>()->click();
    EXPECT_FALSE(engine->audio.enabled());
    EXPECT_TRUE(offShown());
    // The fallback of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(engine->services.store().getInt(tb::SoundSwitch::kSoundOnKey, -1), 0);

    launch();
    EXPECT_FALSE(engine->audio.enabled());
    EXPECT_TRUE(offShown());
    button()->getComponent<eng::Button>()->click();
    EXPECT_TRUE(engine->audio.enabled());
    EXPECT_FALSE(offShown());
    // This launch has a single click, the one that switches the sound back on, and one play is
    // expected for it.
    EXPECT_EQ(engine->audio.plays("button_tap"), 1);

    launch();
    EXPECT_TRUE(engine->audio.enabled());
}
