// The shipped top bar laid out on a tall phone (19.5:9, and the default 540 x 1170 window) and on
// 16:9: no two of its elements overlap. The level played has a giant and super mode, so its life
// bar (with its name) and the super-mode meter are there too, beside the opponents-left and wave
// counts; on tall screens every element moves down alike.
#include "../support/phone_screens.h"
#include "../support/shipped_level.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "game/core/scene_object_helper.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class TopBarLayout : public ::testing::TestWithParam<PhoneScreen> {};

eng::SceneObject* byPath(const std::string& path) {
    eng::SceneObject* obj = nullptr;
    size_t from = 0;
    while (from <= path.size()) {
        const size_t to = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, to - from);
        obj = obj ? tb::SceneObjectHelper::getChildByName(obj, name)
                  : tb::SceneObjectHelper::getSceneObjectByName(name);
        if (!obj) return nullptr;
        from = to + 1;
    }
    return obj;
}

// The super-mode meter lives in the layout's own canvas.
eng::SceneObject* meter(eng::World& world) {
    for (eng::SceneObject* root : world.activeScene().rootObjects())
        for (eng::Transform* t : root->transform().children())
            if (t->object()->name == "SuperModeUI")
                return tb::SceneObjectHelper::getChildByName(t->object(), "Meter");
    return nullptr;
}

TEST_P(TopBarLayout, NoTwoElementsOverlap) {
    const PhoneScreen screen = GetParam();
    ShippedLevel level;
    ASSERT_TRUE(loadOnPhone(level, screen, 30));
    level.seconds(0.2);

    // Each element with the parts that draw it (the level text lies on its plate).
    struct Element {
        std::string name;
        std::vector<eng::SceneObject*> parts;
    };
    std::vector<Element> elements;
    for (const char* path :
         {"Canvas/IngameRestartBtn", "Canvas/SoundBtn", "Canvas/LevelPlate", "Canvas/Diamonds",
          "Canvas/LevelProgressBar/ProgressLine", "Canvas/LevelProgressBar/Level1Plate",
          "Canvas/LevelProgressBar/Level2Plate", "Canvas/EnemiesLeft", "Canvas/WaveNumber"}) {
        eng::SceneObject* o = byPath(path);
        ASSERT_NE(o, nullptr) << path;
        elements.push_back({path, {o}});
    }
    // The giant's bar with its name, drawn on it.
    eng::SceneObject* giantBar = byPath("Canvas/GiantUI/FillUnder");
    eng::SceneObject* giantLabel = byPath("Canvas/GiantLabel");
    ASSERT_TRUE(giantBar && giantLabel);
    elements.push_back({"Canvas/GiantUI/FillUnder", {giantBar, giantLabel}});
    eng::SceneObject* superMeter = meter(level.engine->world);
    ASSERT_NE(superMeter, nullptr);
    elements.push_back(
        {"SuperModeUI/Meter", {superMeter, tb::SceneObjectHelper::getChildByName(superMeter, "Icon")}});

    for (size_t i = 0; i < elements.size(); ++i)
        for (size_t j = i + 1; j < elements.size(); ++j)
            for (eng::SceneObject* a : elements[i].parts)
                for (eng::SceneObject* b : elements[j].parts) {
                    const eng::Vec2 o = overlapOf(a->getComponent<eng::RectTransform>()->screenRect(),
                                                  b->getComponent<eng::RectTransform>()->screenRect());
                    EXPECT_FALSE(o.x > 0.5f && o.y > 0.5f)
                        << elements[i].name << " and " << elements[j].name << " overlap by " << o.x << " x "
                        << o.y << " px at " << screen.width << "x" << screen.height;
                }
}

INSTANTIATE_TEST_SUITE_P(Phones, TopBarLayout, phoneScreens(), phoneScreenName);

} // namespace
