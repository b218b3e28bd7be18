#pragma once
// Pointer notices the event system sends to components. A component takes part by deriving from
// one of these besides Component; the event system finds, from the element under the pointer
// upwards, the first object with an active and enabled handler of that kind and sends the notice
// to every such handler on it.
//   down   to the handler above the element the pointer went down on;
//   up     to the object that got the down, wherever the pointer is released;
//   click  to the click handler above the element, when the release is over that same handler.
#include "engine/math/vec.h"

namespace eng {

class SceneObject;

struct PointerEvent {
    Vec2 position;                  // screen pixels, origin bottom-left
    Vec2 pressPosition;             // where the pointer went down
    SceneObject* hit = nullptr;     // the touch-taking element under the pointer, if any
    SceneObject* pressed = nullptr; // the object that received the down, if any
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};

} // namespace eng
