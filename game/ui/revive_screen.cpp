/*
 * Runs one revive offer at a time: animateShow resets the state and scales the screen in, then
 * update counts down until a button or the end of time decides. Each decision goes through choose,
 * which locks the buttons, and reaches the level controller through answer, which lets one call
 * per opening pass. Hiding is a separate animation, so an answer may come before or after the
 * screen is gone. Delayed steps hold the screen by Ref and do nothing once it is destroyed.
 */
#include "game/ui/revive_screen.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/platform.h"
#include "game/services/api_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/ui/click_animation.h"
#include <algorithm>
#include <cmath>
#include <string>

namespace tb {

ENG_COMPONENT(ReviveScreen, 0);

void ReviveScreen::reflect(eng::ComponentReflector& r) {
    r.field("progressBarObject", &ReviveScreen::progressBarObject)
        .field("backdrop", &ReviveScreen::backdrop)
        .field("countdownText", &ReviveScreen::countdownText)
        .field("timeSecShowBar", &ReviveScreen::timeSecShowBar);
}

namespace {
// The last direct child whose name begins with `prefix` that carries a button.
eng::Button* lastButtonWithPrefix(const eng::SceneObject* obj, const std::string& prefix) {
    eng::Button* found = nullptr;
    for (eng::Transform* child : obj->transform().children())
        if (child->object()->name.starts_with(prefix))
            if (auto* b = child->object()->getComponent<eng::Button>()) found = b;
    return found;
}
} // namespace

void ReviveScreen::awake() {
    s_current->reset(this);
    // The settings, when present, override the value set on the component.
    if (GameSettings* settings = GameSettings::config()) timeSecShowBar = settings->SEC_REVIVE_TIMEOUT;
    // Taken before any animation changes it; later openings and hides return to this scale.
    m_scale = transform().localScale();
    button.reset(lastButtonWithPrefix(object(), "ExtraBlocksBtn"));
    noThanksBtn.reset(lastButtonWithPrefix(object(), "NoThanksBtn"));
    eng::Ref<ReviveScreen> self(this);
    if (noThanksBtn) {
        m_noThanksScale = noThanksBtn->transform().localScale();
        noThanksBtn->object()->setActive(false);
        noThanksBtn->onClick.addListener([self] {
            if (ReviveScreen* s = self.get()) s->onNoThanksBtnClick();
        });
    }
    if (button)
        button->onClick.addListener([self] {
            if (ReviveScreen* s = self.get()) s->onReviveBtnClick();
        });
    deactivate();
}

void ReviveScreen::deactivate() {
    isFullShow = false;
    if (button) button->interactable = false;
    if (backdrop) backdrop->setActive(false);
    object()->setActive(false);
}

// With 5 seconds, a fill of 0.5 gives 2.5 and reads 3. The small subtraction keeps a rounding
// error just above a whole number from showing one second too many.
void ReviveScreen::setBar(float fill) {
    if (progressBarObject) progressBarObject->setFillAmount(fill);
    // Rounded up: the last second reads 1, and 0 only once the countdown is over.
    if (countdownText) countdownText->setText(std::to_string(int(std::ceil(fill * timeSecShowBar - 1e-4f))));
}

void ReviveScreen::animateShow() {
    isGoingToHide = false;
    m_answered = false;
    m_hiding = false;
    eng::TweenService& tw = eng::tweens();
    // Leftovers of an earlier opening are ended before anything is switched on: the end of a hide
    // turns the object off, and a pending delayed call could answer for this opening.
    tw.complete(kScaleTweenId);
    tw.kill(kButtonTweenId, false);

    eng::Ref<ReviveScreen> self(this);
    // Set anew for each opening, since answer clears it.
    onTimerEndHandler = [self] {
        if (ReviveScreen* s = self.get()) s->answer(false);
    };

    if (progressBarObject) progressBarObject->object()->setActive(true);
    if (button) button->interactable = true;
    if (backdrop) backdrop->setActive(true);
    object()->setActive(true);

    eng::Transform& t = transform();
    t.setLocalScale(eng::Vec3(0.2f, 0.2f, m_scale.z));
    tw.scale(t, m_scale, 0.3f)
        .setEase(eng::Ease::OutBack)
        .setId(kScaleTweenId)
        .setUpdate(eng::TweenUpdate::Real)
        .onComplete([self] {
            // The countdown starts only here, after the 0.3 s scale-in; until then update returns
            // at once.
            if (ReviveScreen* s = self.get()) s->isFullShow = true;
        });

    if (noThanksBtn) {
        noThanksBtn->object()->setActive(false);
        // Without settings the decline button waits 1 second.
        const float delay = GameSettings::config() ? GameSettings::config()->DELAY_SEC_SHOW_NO_THANKS_BTN : 1;
        tw.delayedCall(delay,
                       [self] {
                           ReviveScreen* s = self.get();
                           // The player may have chosen during the delay, so the state is checked
                           // when the call fires.
                           if (!s || s->isGoingToHide || !s->noThanksBtn) return;
                           eng::Button* no = s->noThanksBtn.get();
                           no->object()->setActive(true);
                           no->interactable = true;
                           eng::Transform& nt = no->transform();
                           nt.setLocalScale(eng::Vec3(0.05f, 0.05f, s->m_noThanksScale.z));
                           eng::tweens()
                               .scale(nt, s->m_noThanksScale, 0.3f)
                               .setEase(eng::Ease::OutBack)
                               .setUpdate(eng::TweenUpdate::Real);
                       })
            .setId(kButtonTweenId)
            .setUpdate(eng::TweenUpdate::Real);
    }

    timerElapsedSec = 0;
    setBar(1);
}

void ReviveScreen::update() {
    if (!isFullShow) return;
    // A countdown of no length is over at once rather than never (0 / 0).
    const float remaining =
        timeSecShowBar > 0 ? (timeSecShowBar - timerElapsedSec) / timeSecShowBar * 100 : 0.0f;
    // With 5 seconds and 2 elapsed, remaining is 60, so the bar stands at 0.6 and the text reads
    // 3.
    setBar(std::clamp(remaining / 100, 0.0f, 1.0f));
    if (remaining <= 0) {
        // Choosing also clears isFullShow, so this branch runs once per opening.
        choose();
        animateHide();
        if (onTimerEndHandler) {
            eng::Ref<ReviveScreen> self(this);
            eng::tweens()
                .delayedCall(0.2f,
                             [self] {
                                 ReviveScreen* s = self.get();
                                 if (!s || !s->onTimerEndHandler) return;
                                 // The handler is moved to a local first because it calls answer,
                                 // which clears the member; otherwise the function would be
                                 // destroyed while it runs.
                                 std::function<void()> handler = std::move(s->onTimerEndHandler);
                                 s->onTimerEndHandler = nullptr;
                                 handler();
                             })
                .setId(kButtonTweenId)
                .setUpdate(eng::TweenUpdate::Real);
        }
        return;
    }
    // Advanced after drawing, so the first counted frame still shows the full bar.
    timerElapsedSec += eng::time().deltaTime;
}

void ReviveScreen::choose() {
    // Blocks both click handlers and the delayed decline button from here on.
    isGoingToHide = true;
    isFullShow = false;
    if (button) button->interactable = false;
    if (noThanksBtn) noThanksBtn->interactable = false;
    setBar(0);
}

void ReviveScreen::onReviveBtnClick() {
    if (isGoingToHide || !button) return;
    choose();
    eng::Ref<ReviveScreen> self(this);
    playClickAnimation(button->transform(), [self] {
        ReviveScreen* s = self.get();
        if (!s) return;
        // The advert is requested first, and the screen hides without waiting for its result; the
        // answer comes from the advert's callbacks.
        s->reviveRewardedAdStart();
        s->animateHide();
    }).setId(kButtonTweenId);
}

void ReviveScreen::onNoThanksBtnClick() {
    if (isGoingToHide || !noThanksBtn) return;
    choose();
    eng::Ref<ReviveScreen> self(this);
    playClickAnimation(noThanksBtn->transform(), [self] {
        ReviveScreen* s = self.get();
        if (!s) return;
        s->answer(false);
        s->animateHide();
    }).setId(kButtonTweenId);
}

void ReviveScreen::reviveRewardedAdStart() {
    eng::Ref<ReviveScreen> self(this);
    // Shared by the failure callback and the not shown case. If both happen, answer drops the
    // second call.
    auto giveUp = [self] {
        platform::delayedCall(0.3f, [self] {
            if (ReviveScreen* s = self.get()) s->answer(false);
        });
    };
    const bool shown = APIManager::ShowRewardedAd(
        [self] {
            if (ReviveScreen* s = self.get()) {
                s->answer(true);
                // Usually the screen is already hiding or hidden by now, and animateHide then
                // returns early.
                s->animateHide();
            }
        },
        giveUp, "continue_play");
    if (!shown) giveUp();
}

void ReviveScreen::answer(bool revive) {
    if (m_answered) return;
    // Set before the controller is called, so a call that leads back here is dropped. Clearing the
    // handler also cancels a countdown end still waiting.
    m_answered = true;
    onTimerEndHandler = nullptr;
    if (revive)
        LevelLinks::call(LevelLinks::get().revive);
    else
        LevelLinks::call(LevelLinks::get().cancelRevive);
}

void ReviveScreen::animateHide() {
    if (button) button->interactable = false;
    isFullShow = false;
    // A second hide must not start over a running one, and an inactive screen has nothing to
    // animate.
    if (m_hiding || !object()->activeSelf()) return;
    m_hiding = true;
    eng::Ref<ReviveScreen> self(this);
    eng::Transform& t = transform();
    eng::tweens()
        .scale(t, eng::Vec3(0.01f, 0.01f, 0.01f), 0.2f)
        .setEase(eng::Ease::InBack)
        .setId(kScaleTweenId)
        .setUpdate(eng::TweenUpdate::Real)
        .onComplete([self] {
            ReviveScreen* s = self.get();
            if (!s) return;
            s->m_hiding = false;
            // The scale is restored before switching off, so the object is not left at 0.01 of its
            // size.
            s->transform().setLocalScale(s->m_scale);
            s->deactivate();
        });
}

void ReviveScreen::Activate() {
    if (ReviveScreen* s = current()) s->animateShow();
}

void ReviveScreen::Deactivate() {
    // Only hides the screen; no answer goes to the level controller from here.
    if (ReviveScreen* s = current()) s->animateHide();
}

void ReviveScreen::onDestroy() {
    // A newer screen may already have taken the entry, so it is cleared only if it still points
    // here.
    if (s_current->get() == this) s_current->reset();
}

} // namespace tb
