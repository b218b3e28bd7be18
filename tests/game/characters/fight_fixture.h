/*
 * Copies the shipped content a fight needs into a temporary directory when the fixture is
 * constructed, then adds a small test fighter template. boot() writes the level and scene, starts
 * the engine on that directory and spawns the arena, so extra content has to be written before it.
 * After that, tests open the level with startLevel(), place fighters and throwables, and advance
 * time themselves through frames() or runUntil().
 */
#pragma once
// A small arena for fighter and throwable tests: the shipped avatars, controllers, clips, materials
// and fighter/throwable templates copied into a throw-away content directory, a level scene with a
// settings object and a level controller, driven at 60 frames per second.
#include "../../support/temp_content.h"
#include "engine/content/instantiate.h"
#include "engine/loop/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/character.h"
#include "game/characters/character_links.h"
#include "game/characters/throw_object.h"
#include "game/level/game_controller.h"
#include "game/settings/game_settings.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tbtest {

// A fighter that reports what the core asks of its overridable operations.
class TestFighter : public tb::Character {
public:
    int gotToTarget = 0;
    int giantHits = 0;
    // One entry per notice in order of arrival, repeats included, so a test can check both who
    // threw and how often.
    std::vector<eng::Ref<tb::Character>> throwNoticesFrom;
    // None of these overrides calls the base version, so they only record.
    void onGotTotarget() override { ++gotToTarget; }
    void onGiantHit(tb::ThrowObject*) override { ++giantHits; }
    void onOtherThrow(tb::ThrowObject*, tb::Character* initiator, tb::Character*) override {
        throwNoticesFrom.emplace_back(initiator);
    }
};

inline constexpr double kFightFrame = 1.0 / 60;

struct FightFixture : ::testing::Test {
    TempContent content;
    // Declared after content, so it is destroyed first even without the explicit reset.
    std::unique_ptr<eng::Engine> engine;

    FightFixture() {
        namespace fs = std::filesystem;
        const fs::path shipped = TB_CONTENT_DIR;
        for (const char* dir : {"avatars", "clips", "controllers", "materials"})
            for (const fs::path& from : {shipped / dir, shipped / "generated" / dir}) // by hand, then generated
                if (fs::exists(from)) {
                    // Keeps the path below the shipped root: generated/clips stays
                    // generated/clips, and the two sources never merge.
                    const fs::path to = content.dir / from.lexically_relative(shipped);
                    // A recursive copy creates the target directory itself but not its missing
                    // parents, such as generated.
                    fs::create_directories(to.parent_path());
                    fs::copy(from, to, fs::copy_options::recursive);
                }
        fs::create_directories(content.dir / "templates");
        for (const char* file : {"Fighters.json", "Throwables.json", "Arena.json"})
            fs::copy(shipped / "templates" / file, content.dir / "templates" / file);
        // Without the overwrite option the copy throws if the directory already holds a
        // layers.json.
        fs::copy(shipped / "layers.json", content.dir / "layers.json", fs::copy_options::overwrite_existing);
        // The origin is at the feet: a 1.8 high body centred at 0.9 spans 0 to 1.8. The catch
        // sphere reaches 0.25 + 0.85 = 1.1 ahead of it.
        content.write("templates/TestFighters.json", R"({"templates": [
            {"name": "TestFighter", "layer": "Character",
             "components": [
                {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
                {"type": "TestFighter"}],
             "children": [
                {"name": "LookAtPos", "position": [0, 1.3, 0]},
                {"name": "CatchCollider", "position": [0, 1.1, 0.25],
                 "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.85}]},
                {"name": "HitColliders",
                 "components": [{"type": "CapsuleCollider", "isTrigger": true, "center": [0, 0.9, 0],
                                 "radius": 0.3, "height": 1.8}]},
                {"name": "Avatar", "components": [{"type": "Animator", "controller": "Enemy", "avatar": "enemy_default"}]}
             ]}
        ]})");
        content.write("levels/Config.json", R"({"levelsData": [{}]})");
    }
    ~FightFixture() override {
        engine.reset();
    }

    // Builds the engine and the level scene; `settingsFields` are spliced into the settings object,
    // `layoutChildren` into the one layout.
    void boot(const std::string& settingsFields = "", const std::string& layoutChildren = "") {
        content.write("templates/TestLevel.json", R"({"templates": [
            {"name": "Level1", "components": [{"type": "LevelObject", "useRolls": true,
                                               "throwPowerMultiplier": 1, "throwPowerMultiplierEnemies": 2}],
             "children": [)" + layoutChildren + "]}]}");
        // The separating comma is added only when there are extra fields, since a trailing one
        // would break the JSON. Pass the fields without a leading comma.
        content.write("scenes/Fight.json", R"({"objects": [
            {"name": "GameSettings", "components": [{"type": "GameSettings", "CLEAR_SAVES": false,
                "levelsConfig": "Config", "levelsTemplates": ["@Level1"])" +
                                               (settingsFields.empty() ? "" : ", " + settingsFields) + R"(}]},
            {"name": "GameController", "components": [{"type": "GameController"}]}]})");
        engine = std::make_unique<eng::Engine>(content.config());
        std::vector<std::string> errors;
        // A failed assertion here returns from boot() only; arena then stays null and the calling
        // test carries on.
        ASSERT_TRUE(engine->loadContent(errors)) << (errors.empty() ? "" : errors.front());
        ASSERT_TRUE(engine->scenes.loadSceneNow("Fight"));
        arena = spawn("FightArena", eng::Vec3::zero());
    }

    tb::GameController& controller() { return *tb::GameController::current(); }
    // boot() does not do this, so a test can still arrange things before the level counts as
    // started.
    void startLevel() { controller().gameStarted = true; }

    eng::SceneObject* spawn(const std::string& templ, eng::Vec3 pos, float yaw = 0) {
        const eng::SceneObject* t = engine->content.findTemplate(templ);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. An unknown template yields null.
        EXPECT_NE(t, nullptr) << templ;
        if (!t) return nullptr;
        return eng::instantiate(t, pos, eng::Quat::euler(0, yaw, 0));
    }
    // Yaw is in degrees; 0 faces +z and 180 faces back. The player flag is set before the caller
    // runs another frame.
    TestFighter* fighter(eng::Vec3 pos, float yaw = 0, bool player = false) {
        eng::SceneObject* o = spawn("TestFighter", pos, yaw);
        auto* f = o->getComponent<TestFighter>();
        if (player) f->setIsPlayer();
        return f;
    }
    tb::ThrowObject* throwable(const std::string& templ, eng::Vec3 pos) {
        return spawn(templ, pos)->getComponent<tb::ThrowObject>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->frame(kFightFrame);
    }
    // Checks before each frame, so a condition that already holds costs no time, and once more
    // after the last. The limit is simulated seconds: 5 gives about 300 frames, however long they
    // really take.
    template <class F> bool runUntil(F done, double limit = 5) {
        for (int i = 0; i < int(limit / kFightFrame); ++i) {
            if (done()) return true;
            engine->frame(kFightFrame);
        }
        return done();
    }

    eng::SceneObject* arena = nullptr;
};

} // namespace tbtest
