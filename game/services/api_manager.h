#pragma once
// The game's single entry to advertising, on the engine's advert mediation service: interstitials
// at breaks of play with a minimum interval between adverts, rewarded adverts that pay on
// completion, and a banner at the bottom of the screen from level `bannerShowLevel` on. It keeps
// adverts loaded, retries failed loads, reports every request and outcome to analytics, and tells
// the game whether a full-screen advert is in progress.
//
// A component of the level scene: the first instance of a run is the live manager and survives
// every scene load; the copies later loads create remove themselves.
//
// Callers rely on:
// - ShowInterstitial calls its end callback exactly once while a manager exists: at once when no
//   interstitial is shown, else when the shown one is displayed or fails to display. Without a
//   manager it returns false and does not call it.
// - ShowRewardedAd returning false means nothing is shown and neither callback will be called.
//   When it returns true, exactly one of them is called later: onSuccess when the reward is
//   granted, onFail when the advert fails to display or is closed before the reward.
#include "engine/core/schema_fwd.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/services/ad_mediation.h"
#include "game/core/game_run.h"
#include <functional>
#include <string>
#include <vector>

namespace tb {

class APIManager : public eng::Component {
public:
    // After the settings object (the banner reads the level), before the level controller.
    static constexpr int kExecutionOrder = -900;
    // Load retries wait 2^attempt seconds, the exponent capped here (64 s).
    static constexpr int kMaxRetryExponent = 6;
    static constexpr float kInterstitialCheckInterval = 15; // game seconds
    static constexpr float kRewardedCheckInterval = 5;      // real seconds

    // Editor-set fields.
    bool USE_MEDIATION_DEBUGGER = false;
    float minInterstititialTimeInterval = 30;
    bool resetInterstitialTimeIntervalByRewardedAd = true;
    bool resetTimerOnAdEndCallback = false;
    // Optional veto: when set and it answers false, no interstitial is shown.
    std::function<bool()> interstitialAvailableHandler;
    std::string SDKKey = "SDK_KEY";
    std::string interstitialAdUnitIdAndroid = "INTERSTITIAL_AD_UNIT_ID";
    std::string rewardedAdUnitIdAndroid = "REWARDED_AD_UNIT_ID";
    std::string bannerAdUnitIdAndroid = "BANNER_AD_UNIT_ID";
    std::string interstitialAdUnitId = "INTERSTITIAL_AD_UNIT_ID";
    std::string rewardedAdUnitId = "REWARDED_AD_UNIT_ID";
    std::string bannerAdUnitId = "BANNER_AD_UNIT_ID";
    eng::Color bannerBackgroundColor = eng::Color::white();

    // Run-time state.
    float lastAddElapsedSec = 0; // game seconds since the last advert was shown
    float elapsedCheckLoadInter = 0;
    int retryAttempt = 0;
    int retryAttemptRewAdd = 0;
    std::string curTrackPlacement; // of the advert now shown, for its outcome report
    std::string curAdType;
    std::function<void()> interstitialEndCalback;
    std::function<void()> receivedRewardHandler;
    std::function<void()> rewardFailHandler;
    bool isBanerActive = false;
    bool banerInited = false;
    bool isAdORRewardedActive = false;

    // Class-wide operations on the live manager; without one they do nothing and answer false / 0.
    static APIManager* instance() { return s_instance->get(); }
    static bool active() { return instance() != nullptr; }
    static bool IsInterstitialReady();
    static bool IsRewardedAdReady();
    static bool ShowInterstitial(const std::string& trackPlacement,
                                 std::function<void()> interstitialEndCalback);
    static bool ShowRewardedAd(std::function<void()> onSuccess, std::function<void()> onFail,
                               const std::string& trackPlacement);
    static void ShowBanner();
    // The banner is only hidden; `destroy` has no effect.
    static void HideBanner(bool destroy);
    static bool IsAdORRewardedActive();
    static float getLastAdElapsedSec();
    // From which level on the banner shows; assigning re-evaluates the banner.
    static int bannerShowLevel() { return *s_bannerShowLevel; }
    static void setBannerShowLevel(int level);

    bool isInterstitialReady() const;
    bool isRewardedAdReady() const;
    bool showInterstitial(const std::string& trackPlacement, std::function<void()> endCallback);
    bool showRewardedAd(std::function<void()> onSuccess, std::function<void()> onFail,
                        const std::string& trackPlacement);
    void showBanner();
    void hideBanner();
    // Reports the outcome of the remembered advert ("watched" or "cancel") and forgets it.
    void trackAdd(bool isCancel);

    void awake() override;
    void update() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);


private:
    void onInitialized(bool consentApplies);
    void setUpAdverts();
    void loadInterstitial();
    void loadRewardedAd();
    void onInterstitialDisplayed();
    void onInterstitialDisplayFailed();
    void onInterstitialHidden();
    void onRewardedReceivedReward();
    void onRewardedHidden();
    void onRewardedDisplayFailed();
    void onRewardedDisplayed();
    void callInterstitialEnd();
    void resetClockOnAdEnd(bool rewarded);
    void beginFullScreenAd();
    void endFullScreenAd();
    void updateBannerState();
    // Subscribes `handler(manager, args...)` to a service notification for this manager's life.
    template <class... A, class F> void on(eng::Signal<A...>& signal, F handler) {
        eng::Ref<APIManager> self(this);
        const int id = signal.subscribe([self, handler](A... args) {
            if (APIManager* m = self.get()) handler(*m, args...);
        });
        m_unsubscribe.push_back([&signal, id] { signal.unsubscribe(id); });
    }

    static inline PerRun<eng::Ref<APIManager>> s_instance;
    static inline PerRun<int> s_bannerShowLevel{2};

    // Seconds until the next load retry; negative: none due.
    float m_interstitialRetryIn = -1;
    float m_rewardedRetryIn = -1;
    float m_rewardedCheckElapsed = 0;
    bool m_advertsSetUp = false;
    eng::AdMediation* m_ads = nullptr; // the service subscribed to
    int m_sceneListener = 0;
    // What this manager subscribed to, undone when it goes.
    std::vector<std::function<void()>> m_unsubscribe;
};

} // namespace tb
