/*
 * Runs interstitials, rewarded adverts and the banner on one mediation service. awake() subscribes
 * and initializes the service, whose answer leads to setUpAdverts(); from then on update() drives
 * the load checks and retries, while service notifications drive callbacks and outcome reports. A
 * show request stores its callbacks and placement before calling the service, and the notification
 * handlers consume them. The full-screen flag ties these paths to the banner, which showBanner()
 * refuses while the flag is set.
 */
#include "game/services/api_manager.h"
#include "engine/content/reflection.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/scene/world.h"
#include "engine/services/services.h"
#include "game/services/event_reporting.h"
#include "game/settings/game_settings.h"
#include <algorithm>
#include <cmath>

namespace tb {

ENG_COMPONENT(APIManager, APIManager::kExecutionOrder);

namespace {
constexpr const char* kConsentKey = "GDPRSET";
constexpr const char* kInterstitial = "interstitial";
constexpr const char* kRewarded = "rewarded";

// Callers increase the attempt before asking, so the first failure waits 2 s, the third 8 s, and
// the sixth and later ones 64 s. A successful load resets the count to 0.
float retryDelay(int attempt) {
    return std::pow(2.0f, float(std::min(attempt, APIManager::kMaxRetryExponent)));
}
} // namespace

// --- class-wide operations ---

bool APIManager::IsInterstitialReady() { return active() && instance()->isInterstitialReady(); }
bool APIManager::IsRewardedAdReady() { return active() && instance()->isRewardedAdReady(); }

bool APIManager::ShowInterstitial(const std::string& trackPlacement, std::function<void()> endCallback) {
    return active() && instance()->showInterstitial(trackPlacement, std::move(endCallback));
}

bool APIManager::ShowRewardedAd(std::function<void()> onSuccess, std::function<void()> onFail,
                                const std::string& trackPlacement) {
    return active() && instance()->showRewardedAd(std::move(onSuccess), std::move(onFail), trackPlacement);
}

void APIManager::ShowBanner() {
    if (active()) instance()->showBanner();
}
void APIManager::HideBanner(bool) {
    if (active()) instance()->hideBanner();
}
bool APIManager::IsAdORRewardedActive() { return active() && instance()->isAdORRewardedActive; }
float APIManager::getLastAdElapsedSec() { return active() ? instance()->lastAddElapsedSec : 0; }

// The level is kept for the run even when no manager is live; a manager that starts later applies
// it when its banner is set up.
void APIManager::setBannerShowLevel(int level) {
    *s_bannerShowLevel = level;
    if (active()) instance()->updateBannerState();
}

// --- start-up ---

void APIManager::awake() {
    if (active()) {
        eng::destroy(object());
        return;
    }
    s_instance->reset(this);
    eng::dontDestroyOnLoad(object());

    // The authored Android ids replace whatever the working ids held; loads, shows and the banner
    // use only the working ids.
    interstitialAdUnitId = interstitialAdUnitIdAndroid;
    rewardedAdUnitId = rewardedAdUnitIdAndroid;
    bannerAdUnitId = bannerAdUnitIdAndroid;

    m_ads = &eng::ads();
    eng::AdEvents& ev = m_ads->events();
    // Subscribed before initialize() below, so a notification raised during that call is not
    // missed.
    on(ev.initialized, [](APIManager& m, const eng::AdSdkConfiguration& c) {
        m.onInitialized(c.consentDialogState == eng::ConsentDialogState::Applies);
    });
    if (USE_MEDIATION_DEBUGGER)
        on(ev.initialized,
           [](APIManager& m, const eng::AdSdkConfiguration&) { m.m_ads->showMediationDebugger(); });
    m_ads->setSdkKey(SDKKey);
    m_ads->initialize();
}

void APIManager::onInitialized(bool consentApplies) {
    if (!eng::store().hasKey(kConsentKey) && consentApplies) {
        eng::store().setString(kConsentKey, "OK");
        eng::store().save();
    }
    setUpAdverts();
}

void APIManager::setUpAdverts() {
    // Initialization may be reported more than once; a second pass would subscribe every handler
    // twice and double the reports.
    if (m_advertsSetUp) return;
    m_advertsSetUp = true;
    eng::AdEvents& ev = m_ads->events();

    // Handlers are in place before the first load is requested, so its result reaches them. A
    // failed load only starts a countdown here; update() makes the next request.
    on(ev.interstitialLoaded, [](APIManager& m, const eng::AdInfo&) { m.retryAttempt = 0; });
    on(ev.interstitialLoadFailed, [](APIManager& m, const std::string&, const eng::AdErrorInfo&) {
        ++m.retryAttempt;
        m.m_interstitialRetryIn = retryDelay(m.retryAttempt);
    });
    on(ev.interstitialDisplayFailed,
       [](APIManager& m, const eng::AdInfo&, const eng::AdErrorInfo&) { m.onInterstitialDisplayFailed(); });
    on(ev.interstitialHidden, [](APIManager& m, const eng::AdInfo&) { m.onInterstitialHidden(); });
    on(ev.interstitialDisplayed, [](APIManager& m, const eng::AdInfo&) { m.onInterstitialDisplayed(); });
    loadInterstitial();

    on(ev.rewardedLoaded, [](APIManager& m, const eng::AdInfo&) { m.retryAttemptRewAdd = 0; });
    on(ev.rewardedLoadFailed, [](APIManager& m, const std::string&, const eng::AdErrorInfo&) {
        ++m.retryAttemptRewAdd;
        m.m_rewardedRetryIn = retryDelay(m.retryAttemptRewAdd);
    });
    on(ev.rewardedDisplayFailed,
       [](APIManager& m, const eng::AdInfo&, const eng::AdErrorInfo&) { m.onRewardedDisplayFailed(); });
    on(ev.rewardedDisplayed, [](APIManager& m, const eng::AdInfo&) { m.onRewardedDisplayed(); });
    on(ev.rewardedHidden, [](APIManager& m, const eng::AdInfo&) { m.onRewardedHidden(); });
    on(ev.rewardedReceivedReward,
       [](APIManager& m, const eng::AdReward&, const eng::AdInfo&) { m.onRewardedReceivedReward(); });
    loadRewardedAd();

    // The listener holds a ref and tests it at each call, so a scene load after the manager has
    // gone does nothing.
    eng::Ref<APIManager> self(this);
    m_sceneListener = eng::Engine::current().scenes.addSceneLoadedListener([self](eng::Scene&) {
        if (APIManager* m = self.get()) m->updateBannerState();
    });
    // Reported directly and not through trackAdd(), so a banner load leaves the remembered
    // full-screen advert alone.
    on(ev.bannerLoaded,
       [](APIManager&, const eng::AdInfo&) { events::videoAdsWatch("banner", "banner", "watched"); });
    m_ads->createBanner(bannerAdUnitId, eng::BannerPosition::BottomCenter);
    m_ads->setBannerBackgroundColor(bannerAdUnitId, bannerBackgroundColor);
    // Must be set before the calls below, because showBanner() and hideBanner() do nothing until
    // it is. On a phone the banner is shown first, and updateBannerState() hides it again if the
    // level is too low: with a threshold of 2, level 1 ends up without a banner.
    banerInited = true;
    if (eng::appServices().isPhone()) showBanner();
    updateBannerState();
}

// --- every frame ---

void APIManager::update() {
    const float dt = eng::time().deltaTime;
    // The interval clock runs even before the adverts are set up, so waiting for the service
    // counts towards the minimum interval.
    lastAddElapsedSec += dt;
    elapsedCheckLoadInter += dt;
    if (!m_advertsSetUp) return;
    if (elapsedCheckLoadInter > kInterstitialCheckInterval) {
        if (!isInterstitialReady()) loadInterstitial();
        elapsedCheckLoadInter = 0;
    }
    // Unscaled time keeps this check going while the game is slowed or paused; the interstitial
    // check and both retry countdowns use scaled time and stop with it.
    m_rewardedCheckElapsed += eng::time().unscaledDeltaTime;
    if (m_rewardedCheckElapsed >= kRewardedCheckInterval) {
        m_rewardedCheckElapsed = 0;
        if (!isRewardedAdReady()) loadRewardedAd();
    }
    // The first test keeps an idle timer (-1) from being decremented. A pending one counts down,
    // fires once on reaching zero or below, and is set back to -1 so it cannot fire again until
    // another load fails.
    if (m_interstitialRetryIn >= 0 && (m_interstitialRetryIn -= dt) <= 0) {
        m_interstitialRetryIn = -1;
        loadInterstitial();
    }
    if (m_rewardedRetryIn >= 0 && (m_rewardedRetryIn -= dt) <= 0) {
        m_rewardedRetryIn = -1;
        loadRewardedAd();
    }
}

// --- requests ---

bool APIManager::isInterstitialReady() const {
    return m_ads && m_ads->isInterstitialReady(interstitialAdUnitId);
}
bool APIManager::isRewardedAdReady() const { return m_ads && m_ads->isRewardedAdReady(rewardedAdUnitId); }
void APIManager::loadInterstitial() { m_ads->loadInterstitial(interstitialAdUnitId); }
void APIManager::loadRewardedAd() { m_ads->loadRewardedAd(rewardedAdUnitId); }

bool APIManager::showInterstitial(const std::string& trackPlacement, std::function<void()> endCallback) {
    // An end callback still waiting from an earlier interstitial runs now; storing the new one
    // over it would lose it.
    callInterstitialEnd();
    // The clock starts at 0, so the interval also applies from the manager's start: with 30 s, a
    // request at 29.9 s is refused and one at 30 s passes. The veto is asked only once the
    // interval has passed, and availability is reported only when both allow the advert.
    const bool allowed = lastAddElapsedSec >= minInterstititialTimeInterval &&
                         (!interstitialAvailableHandler || interstitialAvailableHandler());
    if (allowed) {
        const bool ready = isInterstitialReady();
        events::videoAdsAvailable(kInterstitial, trackPlacement, ready);
        if (ready) {
            // Remembered only for an advert that shows, so a refused request never drops the
            // outcome report of an advert still on screen.
            curTrackPlacement = trackPlacement;
            curAdType = kInterstitial;
            events::videoAdsStarted(kInterstitial, trackPlacement);
            beginFullScreenAd();
            // Stored before the service is called, so a notification raised during the call
            // already finds it.
            interstitialEndCalback = std::move(endCallback);
            m_ads->showInterstitial(interstitialAdUnitId);
            lastAddElapsedSec = 0;
            return true;
        }
    }
    // Reached only when nothing was shown, so the callback has not been moved away and runs here,
    // before the caller sees false.
    if (endCallback) endCallback();
    return false;
}

bool APIManager::showRewardedAd(std::function<void()> onSuccess, std::function<void()> onFail,
                                const std::string& trackPlacement) {
    const bool ready = isRewardedAdReady();
    events::videoAdsAvailable(kRewarded, trackPlacement, ready);
    // A refused request keeps the handlers of an advert still on screen: callers were told that
    // neither of their callbacks will run.
    if (!ready) return false;
    curTrackPlacement = trackPlacement;
    curAdType = kRewarded;
    // Both handlers are replaced together, before the advert is requested; whichever outcome comes
    // first clears the pair, so the other can no longer run.
    receivedRewardHandler = std::move(onSuccess);
    rewardFailHandler = std::move(onFail);
    events::videoAdsStarted(kRewarded, trackPlacement);
    beginFullScreenAd();
    m_ads->showRewardedAd(rewardedAdUnitId);
    // With the flag set, a rewarded advert postpones the next interstitial by the full minimum
    // interval.
    if (resetInterstitialTimeIntervalByRewardedAd) lastAddElapsedSec = 0;
    return true;
}

// An empty placement means there is nothing left to report. Clearing it after the report lets
// several notifications call this for one advert while only the first is sent.
void APIManager::trackAdd(bool isCancel) {
    if (curTrackPlacement.empty()) return;
    events::videoAdsWatch(curAdType, curTrackPlacement, isCancel ? "cancel" : "watched");
    curTrackPlacement.clear();
    curAdType.clear();
}

// --- advert callbacks ---

void APIManager::callInterstitialEnd() {
    // Taken first: the callback may ask for the next interstitial.
    std::function<void()> end = std::move(interstitialEndCalback);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; otherwise
    // a later call could run the callback again.
    interstitialEndCalback = nullptr;
    if (end) end();
}

// An interstitial needs only the first flag, a rewarded advert needs both. With the default first
// flag of false this does nothing, and the clock restarts only when an advert is requested.
void APIManager::resetClockOnAdEnd(bool rewarded) {
    if (resetTimerOnAdEndCallback && (!rewarded || resetInterstitialTimeIntervalByRewardedAd))
        lastAddElapsedSec = 0;
}

// The game continues as soon as the advert is on screen, not when it closes. The outcome is
// reported as "watched" here.
void APIManager::onInterstitialDisplayed() {
    callInterstitialEnd();
    trackAdd(false);
    resetClockOnAdEnd(false);
    endFullScreenAd();
}

void APIManager::onInterstitialDisplayFailed() {
    callInterstitialEnd();
    loadInterstitial();
    resetClockOnAdEnd(false);
    endFullScreenAd();
}

// After a normal display the callback and the placement are already used up, so the first two
// calls do nothing and this mainly loads the next advert. "cancel" goes out only if no display was
// reported before.
void APIManager::onInterstitialHidden() {
    callInterstitialEnd();
    trackAdd(true);
    loadInterstitial();
}

void APIManager::onRewardedReceivedReward() {
    // The handler is moved to a local and both members are cleared before it runs, so
    // onRewardedHidden() finds no failure handler after a granted reward.
    std::function<void()> paid = std::move(receivedRewardHandler);
    receivedRewardHandler = nullptr;
    rewardFailHandler = nullptr;
    if (paid) paid();
    trackAdd(false);
}

void APIManager::onRewardedHidden() {
    std::function<void()> failed = std::move(rewardFailHandler);
    receivedRewardHandler = nullptr;
    rewardFailHandler = nullptr;
    // Runs only if the advert closed before the reward. In that case trackAdd(true) below also
    // reports "cancel"; after a reward the placement is already cleared and nothing is sent.
    if (failed) failed();
    loadRewardedAd();
    trackAdd(true);
    resetClockOnAdEnd(true);
    endFullScreenAd();
}

void APIManager::onRewardedDisplayFailed() {
    std::function<void()> failed = std::move(rewardFailHandler);
    receivedRewardHandler = nullptr;
    rewardFailHandler = nullptr;
    if (failed) failed();
    loadRewardedAd();
    resetClockOnAdEnd(true);
    endFullScreenAd();
}

void APIManager::onRewardedDisplayed() {
    resetClockOnAdEnd(true);
    endFullScreenAd();
}

// --- full-screen adverts and the banner ---

void APIManager::beginFullScreenAd() {
    // Keeps the flag and the banner unchanged if a full-screen advert is already in progress.
    if (isAdORRewardedActive) return;
    isAdORRewardedActive = true;
    hideBanner();
}

void APIManager::endFullScreenAd() {
    if (!isAdORRewardedActive) return;
    // Cleared before the banner is re-evaluated, because showBanner() refuses while it is set. The
    // early return above makes repeated calls for one advert harmless, as when a rewarded advert
    // is displayed and later hidden.
    isAdORRewardedActive = false;
    updateBannerState();
}

void APIManager::showBanner() {
    // The active flag mirrors what was last asked of the service, so repeated calls send it no
    // second request.
    if (!banerInited || isAdORRewardedActive || isBanerActive) return;
    isBanerActive = true;
    m_ads->showBanner(bannerAdUnitId);
}

void APIManager::hideBanner() {
    if (!isBanerActive || !banerInited) return;
    isBanerActive = false;
    m_ads->hideBanner(bannerAdUnitId);
}

// Compares the current level with the threshold, inclusive: a threshold of 2 shows the banner from
// level 2. It runs on scene loads, threshold changes and the end of a full-screen advert.
void APIManager::updateBannerState() {
    if (GameSettings::curLevel() >= *s_bannerShowLevel) {
        if (!isBanerActive) showBanner();
    } else if (isBanerActive) {
        hideBanner();
    }
}

// --- lifetime ---

void APIManager::onDestroy() {
    // A duplicate removed in awake() never subscribed to anything and must not clear the live
    // manager's slot.
    if (s_instance->get() != this) return;
    s_instance->reset();
    // The service may have been replaced (tests install fakes); only the one subscribed to is told.
    if (eng::Services* services = eng::Services::live(); services && &services->ads() == m_ads)
        for (auto& undo : m_unsubscribe)
            undo();
    // Each entry refers to a signal owned by the service, so entries for a service that is gone or
    // replaced are dropped here without being called.
    m_unsubscribe.clear();
    if (m_sceneListener && eng::Engine::exists())
        eng::Engine::current().scenes.removeSceneLoadedListener(m_sceneListener);
}

void APIManager::reflect(eng::ComponentReflector& r) {
    r.field("USE_MEDIATION_DEBUGGER", &APIManager::USE_MEDIATION_DEBUGGER)
        .field("minInterstititialTimeInterval", &APIManager::minInterstititialTimeInterval)
        .field("resetInterstitialTimeIntervalByRewardedAd",
               &APIManager::resetInterstitialTimeIntervalByRewardedAd)
        .field("resetTimerOnAdEndCallback", &APIManager::resetTimerOnAdEndCallback)
        .field("SDKKey", &APIManager::SDKKey)
        .field("interstitialAdUnitIdAndroid", &APIManager::interstitialAdUnitIdAndroid)
        .field("rewardedAdUnitIdAndroid", &APIManager::rewardedAdUnitIdAndroid)
        .field("bannerAdUnitIdAndroid", &APIManager::bannerAdUnitIdAndroid)
        .field("bannerBackgroundColor", &APIManager::bannerBackgroundColor);
}

} // namespace tb
