#pragma once
// A small level scene for game tests: a settings object, a level controller and layouts written
// into a throw-away content directory, driven at a fixed 60 frames per second.
#include "../../support/temp_content.h"
#include "engine/loop/engine.h"
#include "engine/services/fakes.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/button.h"
#include "game/core/platform.h"
#include "game/level/game_controller.h"
#include "game/settings/game_settings.h"
#include "game/ui/outcome_screens.h"
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tbtest {

inline constexpr double kFrame = 1.0 / 60;

// Layouts "Level1".."LevelN"; `body` is spliced into each layout object (after its name).
inline std::string layoutTemplates(int n,
                                   const std::string& body = R"("components": [{"type": "LevelObject"}])") {
    std::string s = R"({"templates": [)";
    for (int i = 1; i <= n; ++i)
        s += std::string(i > 1 ? "," : "") + R"({"name": "Level)" + std::to_string(i) + R"(", )" + body + "}";
    return s + "]}";
}

// Records whose tilesIndexes read "r0".."r<m-1>", so a test can tell which one was chosen.
inline std::string levelsConfig(int m) {
    std::string s = R"({"levelsData": [)";
    for (int i = 0; i < m; ++i)
        s += std::string(i ? "," : "") + R"({"tilesIndexes": "r)" + std::to_string(i) + R"("})";
    return s + "]}";
}

inline std::string levelRefs(int n) {
    std::string s = "[";
    for (int i = 1; i <= n; ++i)
        s += std::string(i > 1 ? "," : "") + "\"@Level" + std::to_string(i) + "\"";
    return s + "]";
}

// The win and fail screens, each with its restart button: how a level goes on once it ended.
inline const char* kOutcomeScreens = R"({"name": "Screens", "components": [{"type": "Canvas"}], "children": [
    {"name": "WinScreen", "components": [{"type": "WinScreen"}],
     "children": [{"name": "RestartBtn", "components": [{"type": "Button"}]}]},
    {"name": "FailScreen", "components": [{"type": "FailScreen"}],
     "children": [{"name": "RestartBtn", "components": [{"type": "Button"}]}]}]})";

// The level scene: settings (with `settingsFields` spliced in; saves are kept unless they say
// "CLEAR_SAVES"), a controller, the outcome screens, plus `extraObjects`.
inline std::string levelScene(int layouts, const std::string& settingsFields = "",
                              const std::string& extraObjects = "") {
    const bool clearSavesGiven = settingsFields.find("\"CLEAR_SAVES\"") != std::string::npos;
    return R"({"objects": [
        {"name": "GameSettings", "components": [{"type": "GameSettings", )" +
           std::string(clearSavesGiven ? "" : R"("CLEAR_SAVES": false, )") + R"("levelsConfig": "Config", "levelsTemplates": )" +
           levelRefs(layouts) + (settingsFields.empty() ? "" : ", " + settingsFields) + R"(}]},
        {"name": "GameController", "components": [{"type": "GameController"}]}, )" +
           kOutcomeScreens + (extraObjects.empty() ? "" : ", " + extraObjects) + "]}";
}

// The ads manager of the level scene, with `fields` spliced into its component.
inline std::string apiManagerObject(const std::string& fields = "") {
    return R"({"name": "APIManager", "components": [{"type": "APIManager")" +
           (fields.empty() ? "" : ", " + fields) + "}]}";
}

struct GameFixture : ::testing::Test {
    TempContent content;
    std::unique_ptr<eng::Engine> engine;
    // Set before boot(): the advert service is a FakeAdMediation, reachable here after boot().
    bool useFakeAds = false;
    eng::FakeAdMediation* fakeAds = nullptr;

    GameFixture() {
        content.write("layers.json",
                      R"({"layers": {"0": "Default", "8": "Character", "15": "NO_HIT_PHYS2D"}})");
    }
    ~GameFixture() override {
        engine.reset();
    }

    // Writes the usual content: `layouts` empty layouts, `records` level data records.
    void writeContent(int layouts, int records, const std::string& settingsFields = "",
                      const std::string& extraObjects = "") {
        content.write("templates/Levels.json", layoutTemplates(layouts));
        content.write("levels/Config.json", levelsConfig(records));
        content.write("scenes/Level.json", levelScene(layouts, settingsFields, extraObjects));
    }

    // Saved values the next boot starts with.
    void preset(const std::string& key, int value) { m_presetInts.emplace_back(key, value); }
    void preset(const std::string& key, const std::string& value) {
        m_presetStrings.emplace_back(key, value);
    }

    // Builds the engine and loads the level scene, as a launch of the app does.
    void boot() {
        engine = std::make_unique<eng::Engine>(content.config());
        std::vector<std::string> errors;
        ASSERT_TRUE(engine->loadContent(errors)) << (errors.empty() ? "" : errors.front());
        if (useFakeAds) {
            auto ads = std::make_unique<eng::FakeAdMediation>();
            fakeAds = ads.get();
            engine->services.install(std::move(ads));
        }
        for (auto& [k, v] : m_presetValues)
            store().set(k, v);
        for (auto& [k, v] : m_presetInts)
            store().setInt(k, v);
        for (auto& [k, v] : m_presetStrings)
            store().setString(k, v);
        ASSERT_TRUE(engine->scenes.loadSceneNow("Level"));
    }
    // A new run in the same process with nothing saved.
    void fresh() {
        engine.reset();
        m_presetInts.clear();
        m_presetStrings.clear();
        m_presetValues.clear();
    }
    // A second launch in the same process keeps the saved values, as the disk would.
    void relaunch() {
        std::map<std::string, eng::KeyValueStore::Value> saved = store().entries();
        engine.reset();
        m_presetInts.clear();
        m_presetStrings.clear();
        m_presetValues = std::move(saved);
        boot();
    }

    eng::KeyValueStore& store() { return engine->services.store(); }
    // The analytics of a run without a data directory: the recording stand-ins.
    eng::RecordingEventAnalytics& events() {
        return dynamic_cast<eng::RecordingEventAnalytics&>(engine->services.eventAnalytics());
    }
    eng::RecordingProgressionAnalytics& progression() {
        return dynamic_cast<eng::RecordingProgressionAnalytics&>(engine->services.progressionAnalytics());
    }
    int saveCount() {
        auto* memory = dynamic_cast<eng::MemoryKeyValueStore*>(&store());
        return memory ? memory->saveCount() : -1;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->frame(kFrame);
    }
    void seconds(double s) { frames(int(s / kFrame + 0.5)); }
    // Runs frames until `done` holds, at most `limit` seconds; false when it never did.
    template <class F> bool runUntil(F done, double limit = 10) {
        for (int i = 0; i < int(limit / kFrame); ++i) {
            if (done()) return true;
            engine->frame(kFrame);
        }
        return done();
    }

    // Once the level has ended: waits for the win or fail screen and presses its restart button, as
    // the player would; false when neither opened within `limit` seconds.
    bool restartFromScreen(double limit = 10) {
        if (!runUntil([] { return tb::WinScreen::IsActive() || tb::FailScreen::IsActive(); }, limit))
            return false;
        tb::OutcomeScreen* screen = tb::WinScreen::IsActive()
                                        ? static_cast<tb::OutcomeScreen*>(tb::WinScreen::current())
                                        : tb::FailScreen::current();
        for (eng::Transform* child : screen->transform().children())
            if (child->object()->name == "RestartBtn") child->object()->getComponent<eng::Button>()->click();
        return true;
    }

    eng::SceneObject* root(const std::string& name) {
        for (eng::SceneObject* r : engine->world.activeScene().rootObjects())
            if (r->name == name) return r;
        return nullptr;
    }
    std::vector<std::string> layoutNames() {
        std::vector<std::string> out;
        for (tb::LevelObject* l : engine->world.findObjectsOfType<tb::LevelObject>(true))
            out.push_back(l->object()->name);
        return out;
    }

private:
    std::vector<std::pair<std::string, int>> m_presetInts;
    std::vector<std::pair<std::string, std::string>> m_presetStrings;
    std::map<std::string, eng::KeyValueStore::Value> m_presetValues;
};

} // namespace tbtest
