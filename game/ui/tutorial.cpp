#include "game/ui/tutorial.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/canvas.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/ui/canvas_fade.h"

namespace tb {

ENG_COMPONENT(Tutorial, 0);

bool Tutorial::needShow() {
    if (!current()) return false;
    const int session = GameSettings::curSessionIdx();
    if (session == 1) return GameSettings::curLevel() <= 2;
    return session == 2 && isFirtsRun();
}

void Tutorial::Activate(bool animateFade, std::function<void()> callback) {
    if (Tutorial* t = current()) t->activate(animateFade, std::move(callback));
}

void Tutorial::OnGameStarted() {
    Close(true);
    LevelLinks::call(LevelLinks::get().onTutorEnd);
}

void Tutorial::Close(bool animateFade) {
    if (Tutorial* t = current()) t->closeWindow(animateFade);
}

bool Tutorial::IsActive() { return current() && current()->isActive; }

void Tutorial::awake() {
    s_current->reset(this);
    object()->setActive(false);
}

void Tutorial::activate(bool animateFade, std::function<void()> callback) {
    if (isActive) return;
    closeCallback = std::move(callback);
    isActive = true;
    if (animateFade) {
        fadeGroup(object())->alpha = 0;
        fadeGroupTo(object(), 1, kFadeSeconds, eng::Ease::Linear);
    }
    object()->setActive(true);
}

void Tutorial::closeWindow(bool animateFade) {
    if (!isActive || isClosing) return;
    isClosing = true;
    if (!animateFade) {
        finishClose();
        return;
    }
    eng::Ref<Tutorial> self(this);
    fadeGroupTo(object(), 0, kFadeSeconds, eng::Ease::Linear).onComplete([self] {
        if (Tutorial* t = self.get()) t->finishClose();
    });
}

void Tutorial::finishClose() {
    // Taken out first and called last: the callback finds the overlay closed and may open it again
    // with a new callback.
    std::function<void()> cb = std::move(closeCallback);
    closeCallback = nullptr;
    // A fade ends at alpha 0, which would leave a later unanimated activate() invisible.
    if (auto* group = object()->getComponent<eng::CanvasGroup>()) group->alpha = 1;
    object()->setActive(false);
    isActive = false;
    isClosing = false;
    if (cb) cb();
}

void Tutorial::onDestroy() {
    isFirtsRun() = false;
    if (s_current->get() == this) s_current->reset();
}

} // namespace tb
