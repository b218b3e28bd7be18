/*
 * Checks that physics components and materials load from JSON with strict error reports, and that
 * a simulation repeats exactly. The loading test writes material files to a temporary directory,
 * points an engine at it, and builds objects from inline JSON, gathering problems in a list of
 * strings. The determinism test builds the same heap of boxes in two engines, one after the other,
 * and compares the final poses.
 */
#include "engine/content/content.h"
#include "physics_fixture.h"
#include <filesystem>
#include <fstream>

namespace physics_test {

namespace fs = std::filesystem;

// A content directory of its own, removed afterwards.
struct TempContent {
    // The process id keeps test processes that run side by side out of each other's files. Two
    // instances inside one process would share the directory.
    fs::path dir = fs::temp_directory_path() / ("tb_physics_" + std::to_string(::getpid()));
    // Opening a file for writing does not create missing folders, so the subfolder has to exist
    // before write is called.
    TempContent() { fs::create_directories(dir / "physic_materials"); }
    ~TempContent() { fs::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // when the call returns.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST(PhysicsContent, ComponentsAndMaterialsLoadStrictly) {
    TempContent tmp;
    tmp.write("physic_materials/bouncy.json",
              R"({"bounciness": 1, "dynamicFriction": 0, "staticFriction": 0, "bounceCombine": "Maximum"})");
    tmp.write("physic_materials/broken.json", R"({"bounciness": 1, "frictionCombine": "Sticky"})");
    EngineConfig cfg;
    cfg.contentDir = tmp.dir.string();
    Engine engine(cfg);
    // Each call gets a new context but writes problems to the caller's list, so good and bad
    // inputs can be judged apart. The caller deletes the returned object.
    auto build = [&](const char* json, std::vector<std::string>& errors) {
        LoadContext ctx;
        ctx.file = "test.json";
        ctx.errors = &errors;
        ctx.content = &engine.content;
        // None of the objects here refer to others by path, so each lookup may answer null.
        ctx.resolvePath = [](const std::string&) { return nullptr; };
        return buildObject(Json::parse(json), ctx, "");
    };
    std::vector<std::string> errors;
    SceneObject* ball = build(R"({"name": "Ball", "components": [
        {"type": "SphereCollider", "radius": 0.2, "material": "bouncy"},
        {"type": "Rigidbody", "mass": 3, "constraints": ["FreezePositionY", "FreezeRotationX"],
         "collisionDetectionMode": "Continuous"}]})",
                              errors);
    // The message is evaluated just on failure, when the list has a first element to show.
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_NE(ball, nullptr);
    auto* rb = ball->getComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 3);
    EXPECT_EQ(rb->constraints(),
              RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX);
    EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous);
    const auto& mat = ball->getComponent<SphereCollider>()->sharedMaterial();
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->bounceCombine, PhysicMaterialCombine::Maximum);
    EXPECT_FLOAT_EQ(mat->dynamicFriction, 0);
    delete ball;

    // Entry i goes with entry i of mentions. The second case has a valid component whose material
    // file holds the bad value, so the error has to come through from that file.
    const char* bad[] = {
        R"({"name": "A", "components": [{"type": "Rigidbody", "constraints": ["FreezeUp"]}]})",
        R"({"name": "B", "components": [{"type": "BoxCollider", "material": "broken"}]})",
        R"({"name": "C", "components": [{"type": "CapsuleCollider", "radius": "big"}]})",
    };
    const char* mentions[] = {"FreezeUp", "frictionCombine", "radius"};
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> errs;
        // Deleting null does nothing, so it does not matter whether a failed build returns an
        // object.
        delete build(bad[i], errs);
        ASSERT_FALSE(errs.empty()) << bad[i];
        EXPECT_NE(errs[0].find(mentions[i]), std::string::npos) << errs[0];
    }
}

TEST(PhysicsDeterminism, SameSceneGivesTheSameResult) {
    auto run = [] {
        Engine engine{EngineConfig{}};
        SceneObject* f = SceneObject::create("Floor");
        f->transform().setPosition({0, -0.5f, 0});
        f->addComponent<BoxCollider>()->setSize({20, 1, 20});
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 30; ++i) {
            SceneObject* o = SceneObject::create("Box");
            // The remainders scatter the boxes while the height keeps rising: box 7 starts at
            // (0.3, 5.9, 0.4). They land on one another, which makes many contacts whose solving
            // order could affect the result.
            o->transform().setPosition({float(i % 3) * 0.3f, 1 + float(i) * 0.7f, float(i % 5) * 0.2f});
            o->transform().setEulerAngles({float(i) * 13, float(i) * 7, 0});
            o->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
            bodies.push_back(o->addComponent<Rigidbody>());
        }
        for (int i = 0; i < 200; ++i)
            engine.frame(1.0 / 60);
        std::vector<float> out;
        for (Rigidbody* rb : bodies)
            for (float v : {rb->position().x, rb->position().y, rb->position().z, rb->rotation().w})
                out.push_back(v);
        return out;
    };
    // Compared without a tolerance on purpose: any difference between runs, however small, has to
    // fail.
    EXPECT_EQ(run(), run());
}

} // namespace physics_test
