/*
 * Keeps the click listener list and turns pointer notices into a button's tint and clicks. Press
 * and release only flip m_pressed and retint; a pointer click goes through click(), which checks
 * the button's state before it runs the listeners. Enabling and disabling add the button to the
 * event system and remove it, when one is live.
 */
#include "engine/ui/button.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_order.h"

namespace eng {

ENG_COMPONENT(Button, kUiExecutionOrder);

ClickEvent::Id ClickEvent::addListener(Listener fn) {
    // Ids count up and removal does not free them, so an old id cannot remove a later listener.
    Id id = m_next++;
    m_listeners.emplace_back(id, std::move(fn));
    return id;
}

bool ClickEvent::removeListener(Id id) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (it->first == id) {
            m_listeners.erase(it);
            return true;
        }
    return false;
}

void ClickEvent::invoke() {
    // A listener may add or remove listeners, or destroy the button: call a snapshot.
    auto snapshot = m_listeners;
    for (auto& [id, fn] : snapshot)
        if (fn) fn();
}

bool Button::isInteractable() const { return interactable && groupStateOf(*object()).interactable; }

Graphic* Button::graphic() const {
    // An explicit target wins; the result is null when the object has no graphic either.
    if (Graphic* g = targetGraphic.get()) return g;
    return object()->getComponent<Graphic>();
}

void Button::refreshTint() {
    Graphic* g = graphic();
    if (!g) return;
    if (transition != ButtonTransition::Tint) {
        g->setTint(Color::white());
        return;
    }
    // Disabled outranks pressed. A write to interactable or to a colour shows only at the next
    // call.
    if (!isInteractable())
        g->setTint(disabledColor);
    else if (m_pressed)
        g->setTint(pressedColor);
    else
        g->setTint(normalColor);
}

void Button::click() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // Listeners run before the event system's buttonClicked.
    onClick.invoke();
    if (EventSystem* ui = liveSystem<EventSystem>()) ui->buttonClicked.emit(*this);
}

void Button::onPointerDown(const PointerEvent&) {
    m_pressed = true;
    refreshTint();
}

void Button::onPointerUp(const PointerEvent&) {
    m_pressed = false;
    refreshTint();
}

void Button::onPointerClick(const PointerEvent&) { click(); }

void Button::onEnable() {
    if (EventSystem* ui = liveSystem<EventSystem>()) ui->addButton(this);
    refreshTint();
}

void Button::onDisable() {
    // Dropping the press here keeps a re-enabled button from starting in its pressed look.
    m_pressed = false;
    if (EventSystem* ui = liveSystem<EventSystem>()) ui->removeButton(this);
    if (Graphic* g = graphic(); g && transition == ButtonTransition::Tint) g->setTint(Color::white());
}

void Button::reflect(ComponentReflector& r) {
    r.field("interactable", &Button::interactable)
        .field("transition", &Button::transition)
        .field("targetGraphic", &Button::targetGraphic)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor);
}

} // namespace eng
