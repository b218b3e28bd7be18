#pragma once
// A clickable element: click listeners, an interactable switch (also switched off by canvas
// groups above it) and an optional colour tint of its target graphic for the pressed and the
// disabled looks. A click reaches the listeners only while the button is active, enabled and
// interactable; the down and up notices go to its object's components regardless.
#include "engine/content/reflection.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/ui/pointer_events.h"
#include <functional>
#include <vector>

namespace eng {

class Graphic;

// Listeners called in the order they were added; adding or removing during a call takes effect
// from the next call.
class ClickEvent {
public:
    using Listener = std::function<void()>;
    using Id = uint64_t;
    Id addListener(Listener fn);
    bool removeListener(Id id);
    void removeAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }
    void invoke();

private:
    std::vector<std::pair<Id, Listener>> m_listeners;
    Id m_next = 1;
};

enum class ButtonTransition { None, Tint };
template <> struct EnumNames<ButtonTransition> {
    static constexpr std::pair<const char*, ButtonTransition> values[] = {{"None", ButtonTransition::None},
                                                                          {"Tint", ButtonTransition::Tint}};
};

class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
public:
    bool interactable = true;
    ButtonTransition transition = ButtonTransition::Tint;
    Ref<Graphic> targetGraphic; // null: the graphic on the button's own object
    Color normalColor = Color::white();
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);

    ClickEvent onClick;

    // interactable, and no canvas group above switches clicks off.
    bool isInteractable() const;
    bool isPressed() const { return m_pressed; }
    // Simulates a click as the pointer would (for tests and tools): listeners run only when the
    // button could be clicked.
    void click();
    Graphic* graphic() const;
    // Puts the transition's colour on the target graphic.
    void refreshTint();

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(ComponentReflector& r);

private:
    bool m_pressed = false;
};

} // namespace eng
