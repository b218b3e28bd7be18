#pragma once
// Interface trees built in code on a 1080 x 1920 screen (canvas scale 1, so canvas units are pixels).
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include <gtest/gtest.h>

namespace uitest {

using namespace eng;

struct UiTest : ::testing::Test {
    explicit UiTest(std::string contentDir = "") : engine(config(std::move(contentDir))) {}
    static EngineConfig config(std::string dir) {
        EngineConfig c;
        c.contentDir = std::move(dir);
        return c;
    }

    Canvas* canvas(const char* name, int sortingOrder = 0) {
        auto* c = SceneObject::create(name)->addComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        c->refresh();
        return c;
    }

    // An element given by its screen rectangle, anchored at the parent's centre.
    RectTransform* element(Component* parent, const char* name, Rect screen) {
        SceneObject* o = SceneObject::create(name, &parent->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->setSizeDelta(screen.size());
        Vec3 centre = parent->transform().inverseTransformPoint({screen.center().x, screen.center().y, 0});
        o->transform().setLocalPosition({centre.x, centre.y, 0});
        return rt;
    }
    Image* image(Component* parent, const char* name, Rect screen) {
        return element(parent, name, screen)->object()->addComponent<Image>();
    }
    Button* button(Component* parent, const char* name, Rect screen) {
        return image(parent, name, screen)->object()->addComponent<Button>();
    }

    // One frame with the pointer going down (or up) at p.
    void down(Vec2 p) {
        engine.input.queuePointerDown(p);
        engine.frame(1.0 / 60);
    }
    void up(Vec2 p) {
        engine.input.queuePointerUp(p);
        engine.frame(1.0 / 60);
    }
    void tap(Vec2 p) {
        down(p);
        up(p);
    }
    std::string hitName(Vec2 p) {
        SceneObject* o = engine.ui.raycast(p);
        return o ? o->name : "";
    }

    Engine engine;
};

} // namespace uitest
