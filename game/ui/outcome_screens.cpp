/*
 * Each screen registers itself as the current one of its type when it awakes, hides itself and
 * waits for the static Activate, which does nothing when no such screen is live. Opening shows the
 * panel, and a press on the restart button goes through a click animation to the level's restart
 * link.
 */
#include "game/ui/outcome_screens.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/level_state.h"
#include "game/ui/click_animation.h"

namespace tb {

ENG_COMPONENT(WinScreen, 0);
ENG_COMPONENT(FailScreen, 0);

void OutcomeScreen::awake() {
    object()->setActive(false);
    eng::SceneObject* restart = SceneObjectHelper::getChildByName(object(), "RestartBtn");
    auto* button = restart ? restart->getComponent<eng::Button>() : nullptr;
    if (!button) return; // a screen without a restart offers none
    eng::Ref<OutcomeScreen> self(this);
    button->onClick.addListener([self] {
        if (OutcomeScreen* s = self.get()) s->onRestartClick();
    });
}

void OutcomeScreen::onRestartClick() {
    eng::SceneObject* restart = SceneObjectHelper::getChildByName(object(), "RestartBtn");
    // One restart per screen: the button stops taking clicks while it pulses.
    if (auto* button = restart->getComponent<eng::Button>()) button->interactable = false;
    playClickAnimation(restart->transform(), [] {
        // The link is looked up when the animation's callback runs, and an unset one is passed
        // over.
        if (LevelLinks::get().restart) LevelLinks::get().restart(false);
    });
}

void fadeInScreen(eng::SceneObject* screen, float seconds) {
    auto* group = screen->getComponent<eng::CanvasGroup>();
    if (!group) group = screen->addComponent<eng::CanvasGroup>();
    group->alpha = 0;
    eng::Ref<eng::CanvasGroup> ref(group);
    // The group is held by a Ref, so if it goes away during the fade the getter reports the end
    // value and the setter does nothing.
    eng::tweens()
        .to(
            screen, [ref] { return ref ? ref->alpha : 1.0f; },
            [ref](float a) {
                if (ref) ref->alpha = a;
            },
            1.0f, seconds)
        .setEase(eng::Ease::Linear)
        .setUpdate(eng::TweenUpdate::Real);
}

void OutcomeScreen::activate(bool animateFade, std::function<void()> callback) {
    // A second call while open changes nothing: the callback of the first one stays.
    if (isActive) return;
    closeCallback = std::move(callback);
    isActive = true;
    // The fade sets alpha to 0 before the object is switched on, so the panel does not flash up
    // opaque.
    if (animateFade) fadeInScreen(object(), 0.3f);
    object()->setActive(true);
}

void WinScreen::awake() {
    s_current->reset(this);
    OutcomeScreen::awake();
}
void WinScreen::onDestroy() {
    // Clears the entry only if it is still this screen's own; a newer screen may have registered
    // already.
    if (s_current->get() == this) s_current->reset();
}
void WinScreen::Activate(bool animateFade, std::function<void()> closeCallback) {
    if (WinScreen* s = current()) s->activate(animateFade, std::move(closeCallback));
}

void FailScreen::awake() {
    s_current->reset(this);
    OutcomeScreen::awake();
}
void FailScreen::onDestroy() {
    if (s_current->get() == this) s_current->reset();
}
void FailScreen::Activate(bool animateFade, std::function<void()> closeCallback) {
    if (FailScreen* s = current()) s->activate(animateFade, std::move(closeCallback));
}

} // namespace tb
