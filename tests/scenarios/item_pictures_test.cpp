// The pictures of the fighters' skins, in the shop and as the silhouettes the reward screens fill:
// no part of a figure hangs below its feet (a long cape drawn at its full length stood out as a
// dark box over the reward screen's fill). The king's cape, in those pictures and on the fighter,
// is narrower than the body at its top and fans out below (a panel wider than the torso read as a
// box behind it).
#include "../support/shipped_scene_document.h"
#include "engine/anim/animator.h"
#include "engine/loop/engine.h"
#include "engine/render/renderer.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The width at height `y` of flat shapes seen from the front, each a convex outline given by its
// corners and the corner pairs of its edges.
struct Outline {
    std::vector<eng::Vec3> corners;
    std::vector<std::pair<int, int>> edges;
};

float widthAt(const std::vector<Outline>& shapes, float y) {
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (const Outline& o : shapes)
        for (auto [i, j] : o.edges) {
            const eng::Vec3 a = o.corners[size_t(i)], b = o.corners[size_t(j)];
            if ((a.y - y) * (b.y - y) > 0 || a.y == b.y) continue;
            const float x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    return hi > lo ? hi - lo : 0;
}

// The cape's width a tenth of its length below its top and above its bottom.
std::pair<float, float> topAndBottomWidths(const std::vector<Outline>& cape) {
    float top = -std::numeric_limits<float>::infinity(), bottom = -top;
    for (const Outline& o : cape)
        for (const eng::Vec3& c : o.corners) {
            top = std::max(top, c.y);
            bottom = std::min(bottom, c.y);
        }
    const float tenth = (top - bottom) / 10;
    return {widthAt(cape, top - tenth), widthAt(cape, bottom + tenth)};
}

const json& rectOf(const json& part) {
    for (const json& c : part["components"])
        if (c["type"] == "RectTransform") return c;
    static const json none = json::object();
    return none;
}

// A picture part's rectangle, turned about its centre.
Outline pictureOutline(const json& part) {
    const json& r = rectOf(part);
    const json pos = r.value("anchoredPosition", json::array({0, 0}));
    const float w = r["sizeDelta"][0].get<float>() / 2, h = r["sizeDelta"][1].get<float>() / 2;
    const float turn = part.value("rotation", json::array({0, 0, 0}))[2].get<float>() * 3.14159265f / 180;
    Outline o;
    for (auto [x, y] : {std::pair{-w, -h}, {w, -h}, {w, h}, {-w, h}})
        o.corners.push_back({pos[0].get<float>() + x * std::cos(turn) - y * std::sin(turn),
                             pos[1].get<float>() + x * std::sin(turn) + y * std::cos(turn), 0});
    o.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    return o;
}

// Bottom edge of a child laid out around the picture's centre.
float bottomOf(const json& part) {
    for (const json& c : part["components"])
        if (c["type"] == "RectTransform")
            return c.value("anchoredPosition", json::array({0, 0}))[1].get<float>() -
                   c["sizeDelta"][1].get<float>() / 2;
    return 0;
}

// Every picture with feet (a "ShoeL" part) in the object tree, checked against them.
int checkFigures(const json& obj, const std::string& scene) {
    int figures = 0;
    const json& kids = obj.value("children", json::array());
    std::vector<Outline> cape;
    float bodyWidth = 0;
    for (const json& k : kids) {
        if (k["name"].get<std::string>().starts_with("Cape")) cape.push_back(pictureOutline(k));
        if (k["name"] == "Body") bodyWidth = rectOf(k)["sizeDelta"][0].get<float>();
    }
    if (!cape.empty()) {
        const auto [top, bottom] = topAndBottomWidths(cape);
        EXPECT_LT(top, bodyWidth) << scene << ": the cape of " << obj["name"] << " is wider than the torso";
        EXPECT_GT(bottom, 1.25f * top) << scene << ": the cape of " << obj["name"] << " does not fan out";
    }
    for (const json& k : kids)
        if (k["name"] == "ShoeL") {
            ++figures;
            const float feet = bottomOf(k);
            for (const json& part : kids)
                EXPECT_GE(bottomOf(part), feet - 0.5f)
                    << scene << ": " << part["name"] << " hangs below the feet of " << obj["name"];
        }
    for (const json& k : kids)
        figures += checkFigures(k, scene);
    return figures;
}

TEST(ItemPictures, NoPartOfAFigureHangsBelowItsFeet) {
    for (const char* scene : {"Level", "LevelMultiplier", "LevelItemProgress"}) {
        const json doc = json::parse(shippedSceneDocument(scene).dump());
        int figures = 0;
        for (const json& root : doc["objects"])
            figures += checkFigures(root, scene);
        EXPECT_GT(figures, 0) << scene << " has no skin pictures";
    }
}

// On the fighter: the cape hangs behind the chest, narrower than the shoulders at its top.
TEST(ItemPictures, TheKingsCapeOnTheFighterFansOutBehindItsShoulders) {
    eng::EngineConfig cfg;
    cfg.contentDir = TB_CONTENT_DIR;
    eng::Engine engine(cfg);
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors)) << errors[0];
    eng::LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = &engine.content;
    eng::SceneObject* root = eng::SceneObject::create("King");
    auto* animator = root->addComponent<eng::Animator>();
    animator->avatar = eng::loadAssetByName<eng::Avatar>("hero_king", ctx);
    ASSERT_TRUE(errors.empty()) << errors[0];
    animator->buildRig();

    const float chestZ = animator->getBoneTransform(eng::HumanBone::Chest)->position().z;
    const float shoulders = animator->getBoneTransform(eng::HumanBone::RightUpperArm)->position().x -
                            animator->getBoneTransform(eng::HumanBone::LeftUpperArm)->position().x;
    std::vector<Outline> cape;
    for (eng::MeshRenderer* part : root->getComponentsInChildren<eng::MeshRenderer>())
        if (const eng::Transform* t = &part->transform(); part->object()->name.starts_with("Cape")) {
            Outline box; // the unit cube's corners, its edges joining corners one bit apart
            for (int i = 0; i < 8; ++i) {
                box.corners.push_back(
                    t->transformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f}));
                EXPECT_LT(box.corners.back().z, chestZ) << part->object()->name << " is not behind the chest";
                for (int bit : {1, 2, 4})
                    if (!(i & bit)) box.edges.push_back({i, i | bit});
            }
            cape.push_back(box);
        }
    ASSERT_FALSE(cape.empty());
    const auto [top, bottom] = topAndBottomWidths(cape);
    EXPECT_LT(top, shoulders) << "the cape is as wide as the shoulders at its top";
    EXPECT_GT(bottom, 1.25f * top) << "the cape does not fan out";
}

} // namespace
