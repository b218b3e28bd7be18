/*
 * Switches between three look objects as a button is pressed, released, disabled or enabled. The
 * _disabled flag decides which look may show, and the pointer handlers do nothing while it is set.
 * The button is looked up on first need, so setDisabled and addOnClickListener also work before
 * awake has run.
 */
#include "game/ui/button_stated.h"
#include "engine/content/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace tb {

ENG_COMPONENT(ButtonStated, 0);

void ButtonStated::reflect(eng::ComponentReflector& r) {
    r.field("normalState", &ButtonStated::normalState)
        .field("pressedState", &ButtonStated::pressedState)
        .field("disabledState", &ButtonStated::disabledState)
        .field("_disabled", &ButtonStated::_disabled)
        .field("previewClickState", &ButtonStated::previewClickState);
}

namespace {
// A look that is not set is skipped, which is what makes each of them optional.
void show(const eng::Ref<eng::SceneObject>& look, bool visible) {
    if (look) look->setActive(visible);
}
} // namespace

void ButtonStated::findButton() {
    if (!button) button.reset(object()->getComponent<eng::Button>());
}

void ButtonStated::awake() {
    findButton();
    if (button) button->transition = eng::ButtonTransition::None;
    show(normalState, true);
    show(pressedState, false);
    if (_disabled) {
        show(disabledState, true);
        show(normalState, false);
    } else {
        show(disabledState, false);
    }
}

void ButtonStated::setDisabled(bool value) {
    // An unchanged value returns here, so callers may set the state every frame without disturbing
    // a pressed look.
    if (value == _disabled) return;
    _disabled = value;
    findButton();
    if (button) button->interactable = !value;
    if (value) {
        show(disabledState, true);
        show(normalState, false);
    } else {
        show(normalState, true);
        show(disabledState, false);
    }
    // The button may be disabled while held down. onPointerUp then returns early, so the pressed
    // look has to be hidden here.
    show(pressedState, false);
}

void ButtonStated::onPointerDown(const eng::PointerEvent&) {
    if (_disabled) return;
    show(normalState, false);
    show(pressedState, true);
}

void ButtonStated::onPointerUp(const eng::PointerEvent&) {
    if (_disabled) return;
    show(normalState, true);
    show(pressedState, false);
}

void ButtonStated::addOnClickListener(std::function<void()> handler) {
    findButton();
    if (button) button->onClick.addListener(std::move(handler));
}

void ButtonStated::setStatesTFText(const std::string& tfName, const std::string& text) {
    // All three looks get the text, hidden ones too, so it stays the same when the state changes.
    // Only direct children of a look are searched.
    for (const eng::Ref<eng::SceneObject>* look : {&normalState, &pressedState, &disabledState}) {
        if (!*look) continue;
        for (eng::Transform* child : (*look)->transform().children())
            if (child->object()->name == tfName)
                if (auto* tf = child->object()->getComponent<eng::Text>()) tf->setText(text);
    }
}

void ButtonStated::setStatesTFText(const std::string& text) {
    for (const eng::Ref<eng::SceneObject>* look : {&normalState, &pressedState, &disabledState})
        if (*look)
            for (eng::Text* tf : (*look)->getComponentsInChildren<eng::Text>(true))
                tf->setText(text);
}

} // namespace tb
