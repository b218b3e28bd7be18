/*
 * Runs the finisher offer from opening to the faded close. awake registers the window as the
 * current one and hides it; Activate then fades it in and schedules the no-thanks button. Each
 * button's outcome stores its own level callback in closeCallback and calls closeWindow, which
 * runs that callback once the fade has ended. isActive blocks a second opening, and isClosing
 * blocks a second outcome during the fade.
 */
#include "game/ui/fatality_ui.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/canvas.h"
#include "game/services/api_manager.h"
#include "game/settings/level_state.h"

namespace tb {

ENG_COMPONENT(FatalityUI, 0);

void FatalityUI::reflect(eng::ComponentReflector& r) {
    r.field("noThanksButtonShowDelay", &FatalityUI::noThanksButtonShowDelay).atLeast(0);
}

void FatalityUI::Activate(bool animateFade, std::function<void()> closeCallback) {
    if (FatalityUI* ui = current()) ui->activate(animateFade, std::move(closeCallback));
}

void FatalityUI::awake() {
    // Registered before the object is hidden, so that the static Activate can find the window
    // while it is inactive.
    s_current->reset(this);
    object()->setActive(false);
    // The last child of each name prefix wins.
    for (eng::Transform* ch : transform().children()) {
        const std::string& n = ch->object()->name;
        if (n.starts_with("NoThanksBtn")) noThanksBtn = ch->object()->getComponent<eng::Button>();
        if (n.starts_with("Yesbtn")) yesBtn = ch->object()->getComponent<eng::Button>();
    }
    // Hidden until activate's delay has passed.
    if (noThanksBtn) noThanksBtn->object()->setActive(false);
    eng::Ref<FatalityUI> self(this);
    if (noThanksBtn)
        noThanksBtn->onClick.addListener([self] {
            if (FatalityUI* ui = self.get()) ui->onNoThanksBtnClick();
        });
    if (yesBtn) {
        yesBtn->onClick.addListener([self] {
            if (FatalityUI* ui = self.get()) ui->onYesBtnClick();
        });
        yesStatedBtn = yesBtn->getComponent<ButtonStated>();
    }
}

void FatalityUI::onDestroy() {
    // Cleared only if it still points here, so a window that registered later stays current.
    if (s_current->get() == this) s_current->reset();
}

eng::CanvasGroup& FatalityUI::group() {
    auto* g = getComponent<eng::CanvasGroup>();
    return g ? *g : *object()->addComponent<eng::CanvasGroup>();
}

void FatalityUI::activate(bool animateFade, std::function<void()> callback) {
    if (isActive) return;
    // This callback runs only if closeWindow is called directly, since both the accept and the
    // cancel path replace it.
    closeCallback = std::move(callback);
    isActive = true;
    if (animateFade) {
        eng::CanvasGroup& g = group();
        // Set to 0 before the object is shown, so the window does not flash at full opacity ahead
        // of the fade.
        g.alpha = 0;
        eng::tweens()
            .to(
                object(), [&g] { return g.alpha; }, [&g](float a) { g.alpha = a; }, 1.0f, kFadeSec)
            .setEase(eng::Ease::Linear)
            .setUpdate(eng::TweenUpdate::Real);
    }
    object()->setActive(true);
    if (!noThanksBtn) return;
    noThanksBtn->object()->setActive(false);
    eng::Ref<FatalityUI> self(this);
    eng::tweens()
        .delayedCall(noThanksButtonShowDelay,
                     [self] {
                         // The window may have begun to close during the delay, and the button
                         // must not pop up in the middle of the fade.
                         if (FatalityUI* ui = self.get(); ui && !ui->isClosing) ui->showNoThanks();
                     })
        .setId(kNoThanksTweenId)
        .setUpdate(eng::TweenUpdate::Real);
}

void FatalityUI::showNoThanks() {
    eng::Transform& t = noThanksBtn->transform();
    // The button's own scale is read before it is shrunk to 0.05, as it is the target of the pop.
    // OutBack overshoots it a little before settling.
    const eng::Vec3 own = t.localScale();
    noThanksBtn->object()->setActive(true);
    t.setLocalScale(eng::Vec3(0.05f, 0.05f, own.z));
    eng::tweens().scale(t, own, 0.3f).setEase(eng::Ease::OutBack).setUpdate(eng::TweenUpdate::Real);
}

void FatalityUI::update() {
    // Runs every frame, which costs little because setDisabled returns at once on an unchanged
    // value.
    if (yesStatedBtn) yesStatedBtn->setDisabled(!APIManager::IsRewardedAdReady());
    const bool stuck = (yesBtn && !yesBtn->interactable) || (noThanksBtn && !noThanksBtn->interactable);
    // Unlocks the buttons when no advert is running, so they do not stay locked if neither advert
    // callback arrives.
    if (!APIManager::IsAdORRewardedActive() && stuck) setButtonsInteractable(true);
}

void FatalityUI::setButtonsInteractable(bool on) {
    if (yesBtn) yesBtn->interactable = on;
    if (noThanksBtn) noThanksBtn->interactable = on;
}

void FatalityUI::onYesBtnClick() {
    // Asked again here because interactable alone does not prove an advert is ready: update also
    // switches it on for both buttons.
    if (!APIManager::IsRewardedAdReady()) return;
    eng::Ref<FatalityUI> self(this);
    // Locked before the advert is requested, so a second click cannot request another.
    setButtonsInteractable(false);
    APIManager::ShowRewardedAd(
        [self] {
            if (FatalityUI* ui = self.get()) ui->onRewardedAdReward();
        },
        [self] {
            if (FatalityUI* ui = self.get()) ui->onRewardFailed();
        },
        "get_fatality");
}

void FatalityUI::onRewardedAdReward() {
    if (isClosing) return;
    if (yesBtn) yesBtn->object()->setActive(false);
    if (noThanksBtn) noThanksBtn->object()->setActive(false);
    // The delayed call may still be waiting if the advert was taken early; it is dropped so the
    // no-thanks button stays hidden.
    eng::tweens().kill(kNoThanksTweenId);
    closeCallback = [] { LevelLinks::call(LevelLinks::get().onFatalityAccept); };
    closeWindow();
}

void FatalityUI::onRewardFailed() { setButtonsInteractable(true); }

void FatalityUI::onNoThanksBtnClick() {
    if (isClosing) return;
    closeCallback = [] { LevelLinks::call(LevelLinks::get().onFatalityCancel); };
    closeWindow();
    setButtonsInteractable(false);
}

void FatalityUI::closeWindow() {
    if (!isActive || isClosing) return;
    isClosing = true;
    eng::CanvasGroup& g = group();
    eng::Ref<FatalityUI> self(this);
    eng::tweens()
        .to(
            object(), [&g] { return g.alpha; }, [&g](float a) { g.alpha = a; }, 0.0f, kFadeSec)
        .setEase(eng::Ease::Linear)
        .setUpdate(eng::TweenUpdate::Real)
        .onComplete([self] {
            FatalityUI* ui = self.get();
            if (!ui) return;
            // Moved out first, so the window no longer holds the callback while it runs. isActive
            // is still true at this point, so an Activate made from inside the callback is
            // ignored.
            std::function<void()> cb = std::move(ui->closeCallback);
            ui->closeCallback = nullptr;
            if (cb) cb();
            // Back to opaque for the next opening, which may come without a fade and would
            // otherwise be invisible.
            ui->group().alpha = 1;
            ui->object()->setActive(false);
            ui->isActive = ui->isClosing = false;
        });
}

} // namespace tb
