#pragma once
// A button with its own normal, pressed and disabled looks: three scene objects of which the one
// for the button's state shows. The button's colour transition is switched off, so the looks are
// the only feedback. The disabled look is optional: without one a disabled button only hides its
// normal look.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/pointer_events.h"
#include <functional>
#include <string>

namespace eng {
class Button;
}

namespace tb {

class ButtonStated : public eng::Component, public eng::PointerDownHandler, public eng::PointerUpHandler {
public:
    eng::Ref<eng::SceneObject> normalState;
    eng::Ref<eng::SceneObject> pressedState;
    eng::Ref<eng::SceneObject> disabledState;
    bool _disabled = false;         // the initial state, then the current one
    bool previewClickState = false; // an editing aid: no effect at run time
    eng::Ref<eng::Button> button;   // on the same object

    bool disabled() const { return _disabled; }
    // Interactable exactly when not disabled; shows the look of the new state.
    void setDisabled(bool value);
    void addOnClickListener(std::function<void()> handler);
    // The text of every child named `tfName` of each look.
    void setStatesTFText(const std::string& tfName, const std::string& text);
    // The text of every text below each look.
    void setStatesTFText(const std::string& text);

    void awake() override;
    void onPointerDown(const eng::PointerEvent& e) override;
    void onPointerUp(const eng::PointerEvent& e) override;
    static void reflect(eng::ComponentReflector& r);

private:
    void findButton();
};

} // namespace tb
