#pragma once
// The interface's frame work, owned by the engine context (Engine::ui, eng::ui()):
//   - the enabled root canvases, in drawing order: sort order, then scene hierarchy order;
//   - the pointer's down, up and click each frame (FramePhase::UiEvents), sent to the topmost
//     touch-taking element under the pointer (see pointer_events.h for who gets what);
//   - queries: the element under a screen point, "is the pointer over a touch-taking element",
//     the screen centre of a named element (headless scripts and tests);
//   - the draw list the renderer reads, back to front.
//
// Taking touches: a graphic with `takesTouches`, enabled, on an object active in the scene, under
// an enabled canvas whose touch input is on (and no switched-off canvas between), with no canvas
// group above that has blocksTouches off, whose rectangle holds the point (left and bottom edges
// included, right and top excluded). Its alpha does not matter: an invisible image takes touches.
#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/math/mat4.h"
#include "engine/scene/object.h"
#include "engine/services/signal.h"
#include "engine/ui/pointer_events.h"
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

class Canvas;
class Button;
class Graphic;
class Input;
class SceneObject;

struct UiDrawItem {
    const Graphic* graphic = nullptr; // an Image or a Text (dynamic_cast to tell)
    const Canvas* canvas = nullptr;   // the root canvas it is drawn on
    Rect rect;                        // the element's rectangle in its local space
    Vec3 corners[4];                  // screen pixels: bottom-left, top-left, top-right, bottom-right
    Mat4 localToScreen;               // the element's local rectangle space to screen pixels
    Color color;                      // colour * button tint * group alpha
    bool takesTouches = false;        // would a touch on it land here (for hit order and debugging)
};

class EventSystem {
public:
    explicit EventSystem(Input& input);
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The frame's pointer work; the engine runs it in FramePhase::UiEvents.
    void processFrame();

    // The topmost touch-taking element at a screen point, or null.
    SceneObject* raycast(Vec2 screen);
    bool isPointerOverElement() { return raycast(pointerPosition()) != nullptr; }
    // Centre, in screen pixels, of the topmost element named `name` that is active in the scene
    // under an enabled canvas; false when there is none.
    bool locate(const std::string& name, Vec2& centre);

    // Every drawn graphic, back to front. Invisible ones (alpha 0) are listed too.
    const std::vector<UiDrawItem>& drawList();
    // Root canvases in drawing order; valid until the next call.
    const std::vector<Canvas*>& canvases();

    // The object that received the last down and has not been released yet.
    SceneObject* pressedObject() const { return m_pressed.get(); }
    uint64_t clickCount() const { return m_clicks; }
    // Every click that reached a button's listeners, after they ran (a pointer's or a simulated one).
    Signal<Button&> buttonClicked;
    void writeReport(nlohmann::ordered_json& out) const;

    // Called by Canvas and Button as they are enabled and disabled.
    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);
    void addButton(Button* b);
    void removeButton(Button* b);

private:
    Vec2 pointerPosition() const;
    void rebuild();
    void pointerDown(Vec2 p);
    void pointerUp(Vec2 p);

    Input& m_input;
    std::vector<Ref<Canvas>> m_canvases;
    std::vector<Ref<Button>> m_buttons;
    std::vector<UiDrawItem> m_items;
    // canvases(): the ordered list and its sort keys, kept for their capacity.
    std::vector<Canvas*> m_ordered;
    std::vector<std::pair<Canvas*, std::vector<int>>> m_sortKeys;
    Ref<SceneObject> m_pressed;     // got the down
    Ref<SceneObject> m_clickTarget; // click handler above the element pressed
    Vec2 m_pressPosition;
    uint64_t m_clicks = 0;
    std::vector<std::string> m_clickedNames; // the first few, for the report
};

} // namespace eng
