/*
 * Decides when the rating window is due, shows it and reports the outcome. The static calls act on
 * the window that registered itself in awake, while the saved counters and launch flags outlive it
 * for the whole run. Opening counts the offer and fades in; both the rate and the close button end
 * in closeWindow, which fades out and only then runs the caller's callback.
 */
#include "game/ui/rate_us_window.h"
#include "engine/content/reflection.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/core/saved_counter.h"
#include "game/core/scene_object_helper.h"
#include "game/services/event_reporting.h"
#include "game/services/remote_config_manager.h"
#include "game/settings/game_settings.h"
#include "game/ui/button_stated.h"
#include "game/ui/canvas_fade.h"
#include <algorithm>
#include <cctype>

namespace tb {

ENG_COMPONENT(RateUsWindow, 0);

namespace {
constexpr float kFadeSeconds = 0.4f;

// A saved int, read once into `cache`.
int cached(int& cache, const char* key) {
    // A negative cache means not read yet, which is why the counters start at -1. A key that was
    // never saved reads as 0.
    if (cache < 0) cache = eng::store().getInt(key, 0);
    return cache;
}
void writeThrough(int& cache, const char* key, int value) {
    // Cache and store change together; otherwise later reads in this run would still return the
    // old cached value.
    cache = value;
    eng::store().setInt(key, value);
}

// The plain button on `obj` (added when missing), without a visual transition.
eng::Button* plainButton(eng::SceneObject* obj) {
    auto* b = obj->getComponent<eng::Button>();
    if (!b) b = obj->addComponent<eng::Button>();
    b->transition = eng::ButtonTransition::None;
    return b;
}
} // namespace

// --- class-wide ---

bool RateUsWindow::NeverShow() {
    return cached(*s_neverShow, kNeverShowKey) == 1 || TimesShowed() >= kMaxShows;
}

int RateUsWindow::TimesShowed() { return cached(*s_timesShowed, kTimesShowedKey); }

bool RateUsWindow::needToShow() {
    const RateUsWindow* w = current();
    // Without a window there is no offer, which matters because Show would then drop the caller's
    // callback without running it.
    if (!w || NeverShow()) return false;
    const int remote = RemoteConfigManager::rateUsWindowFirstLevel();
    // A remote value of 0 or less counts as not set. With a first level of 15, the first offer
    // comes once the current level is 16 or higher.
    const int firstLevel = remote > 0 ? remote : w->firstRunLevel;
    // The win has already advanced the level: the level just won is curLevel - 1.
    if (TimesShowed() == 0 && GameSettings::curLevel() - 1 >= firstLevel) return true;
    if (!canShowByReturn()) return false;
    // The counter does not yet include the win being handled, hence the minus 1: with a setting of
    // 3, the third win finds a count of 2 and 2 >= 2 holds.
    return numCompletesFromStart() >= w->returnRunAtCompletes - 1;
}

void RateUsWindow::Show(std::function<void()> callback) {
    if (RateUsWindow* w = current()) w->show(std::move(callback));
}
void RateUsWindow::Close() {
    if (RateUsWindow* w = current()) w->closeWindow();
}
bool RateUsWindow::IsActive() { return current() && current()->isActive; }

// --- creation ---

eng::SceneObject* RateUsWindow::popUpChild(const char* name) const {
    eng::SceneObject* popUp = SceneObjectHelper::getChildByName(object(), "PopUp");
    return popUp ? SceneObjectHelper::getChildByName(popUp, name) : nullptr;
}

void RateUsWindow::setVisible(const char* name, bool visible) {
    if (eng::SceneObject* o = popUpChild(name)) o->setActive(visible);
}

void RateUsWindow::awake() {
    s_current->reset(this);
    object()->setActive(false);
    // Only the first window of a run decides whether the player is a returning one. Repeating this
    // in a later scene would see the offer made in this run and allow another in the same launch.
    if (!wasFirstInit()) {
        wasFirstInit() = true;
        canShowByReturn() = TimesShowed() > 0;
    }

    eng::Ref<RateUsWindow> self(this);
    // Wraps a member function as a listener that holds the window by Ref, so a press after the
    // window is gone does nothing.
    auto bind = [self](void (RateUsWindow::*action)()) {
        return [self, action] {
            if (RateUsWindow* w = self.get()) (w->*action)();
        };
    };
    if (eng::SceneObject* o = popUpChild("RateBtn"))
        if (auto* b = o->getComponent<ButtonStated>()) b->addOnClickListener(bind(&RateUsWindow::rateClick));
    if (eng::SceneObject* o = popUpChild("CloseBtn"))
        if (auto* b = o->getComponent<ButtonStated>()) b->addOnClickListener(bind(&RateUsWindow::closeClick));
    if (eng::SceneObject* o = popUpChild("InactiveRateBtn"))
        plainButton(o)->onClick.addListener(bind(&RateUsWindow::inactiveRateClick));

    if (eng::SceneObject* stars = popUpChild("Stars"))
        for (int k = 1; k <= 5; ++k) {
            eng::SceneObject* star = SceneObjectHelper::getChildByName(stars, "Star" + std::to_string(k));
            if (!star) continue;
            // Star1 to Star5 fill indices 0 to 4; a missing star leaves its entry empty, and
            // setNumStars skips it.
            StarData& d = starsData[size_t(k - 1)];
            d.star.reset(star);
            d.active.reset(SceneObjectHelper::getChildByName(star, "Active"));
            d.inactive.reset(SceneObjectHelper::getChildByName(star, "Inactive"));
            plainButton(star)->onClick.addListener([self, k] {
                if (RateUsWindow* w = self.get()) w->setNumStars(k);
            });
        }

    setVisible("InactiveRateClickCont", false);
    // Brings stars and buttons into the state for no choice; it needs the star entries filled
    // above.
    setNumStars(0);
}

void RateUsWindow::onDestroy() {
    if (s_current->get() == this) s_current->reset();
}

// --- stars and buttons ---

void RateUsWindow::setNumStars(int n) {
    // Choosing 3 lights indices 0, 1 and 2. Values outside 0 to 5 are clamped.
    curNumStars = std::clamp(n, 0, 5);
    for (int i = 0; i < 5; ++i) {
        const StarData& d = starsData[size_t(i)];
        // The inactive look stays under the active one, which covers it when chosen.
        if (d.inactive) d.inactive->setActive(true);
        if (d.active) d.active->setActive(i < curNumStars);
    }
    // The two buttons swap places, so one of them takes the press whether or not a star is chosen.
    setVisible("RateBtn", curNumStars > 0);
    setVisible("InactiveRateBtn", curNumStars == 0);
    // The hint asks for a star, so it goes as soon as one is chosen.
    if (curNumStars > 0) setVisible("InactiveRateClickCont", false);
}

void RateUsWindow::inactiveRateClick() { setVisible("InactiveRateClickCont", true); }

std::string RateUsWindow::storeUrl() const {
    // The empty check is needed because all_of is true for an empty range. The lambda takes
    // unsigned char since isalnum is undefined for negative values.
    const bool storeName = !appIdentifier.empty() &&
                           std::all_of(appIdentifier.begin(), appIdentifier.end(), [](unsigned char c) {
                               return std::isalnum(c) || c == '_' || c == '.';
                           });
    return storeName ? kStoreAddress + appIdentifier : std::string();
}

void RateUsWindow::rateClick() {
    // isActive stays true during the fade out, so isClosing has to be tested as well.
    if (!isActive || isClosing) return;
    if (curNumStars == 5) {
        const std::string url = storeUrl();
        if (url.empty())
            eng::log::error(
                "RateUsWindow: appIdentifier '%s' is not a store name; the store page is not opened",
                appIdentifier.c_str());
        else
            eng::appServices().openUrl(url);
    }
    // Written for any number of stars, even when the store page was not opened: pressing rate ends
    // the offers for good.
    writeThrough(*s_neverShow, kNeverShowKey, 1);
    closeWindow();
}

void RateUsWindow::closeClick() { closeWindow(); }

// --- opening and closing ---

void RateUsWindow::show(std::function<void()> callback) {
    // While the window is open or still fading out, a further call is ignored together with its
    // callback.
    if (isActive) return;
    isActive = true;
    // The offer counts when it opens, however it is closed later. With this count above 0 and the
    // return flag cleared below, needToShow stays false for the rest of the run.
    writeThrough(*s_timesShowed, kTimesShowedKey, saturatingAdd(TimesShowed(), 1));
    canShowByReturn() = false;
    closeCallback = std::move(callback);
    // Undoes the disabling done by an earlier closeWindow.
    for (eng::Button* b : object()->getComponentsInChildren<eng::Button>(true))
        b->interactable = true;
    object()->setActive(true);
    fadeGroup(object())->alpha = 0;
    fadeGroupTo(object(), 1, kFadeSeconds, eng::Ease::OutQuad);
}

void RateUsWindow::closeWindow() {
    if (!isActive || isClosing) return;
    isClosing = true;
    // No second press while the window fades out.
    for (eng::Button* b : object()->getComponentsInChildren<eng::Button>(true))
        b->interactable = false;
    eng::Ref<RateUsWindow> self(this);
    // Real time: a slow-motion moment at the win must not hold the window.
    fadeGroupTo(object(), 0.01f, kFadeSeconds, eng::Ease::OutQuad).onComplete([self] {
        RateUsWindow* w = self.get();
        if (!w) return;
        // The state is reset and the callback moved out before it is called, so the callback may
        // open the window again with a new callback. Clearing the member afterwards would erase
        // that new one.
        w->isActive = false;
        w->isClosing = false;
        w->object()->setActive(false);
        std::function<void()> cb = std::move(w->closeCallback);
        w->closeCallback = nullptr;
        if (cb) cb();
    });
    // Sent once per closing, when the fade starts; 0 means that no star was chosen.
    events::rateUs(curNumStars);
}

void RateUsWindow::reflect(eng::ComponentReflector& r) {
    r.field("firstRunLevel", &RateUsWindow::firstRunLevel)
        .field("returnRunAtCompletes", &RateUsWindow::returnRunAtCompletes)
        .field("appIdentifier", &RateUsWindow::appIdentifier);
}

} // namespace tb
