#pragma once
// The advert mediation service: interstitial, rewarded and banner adverts by unit id.
//
// Every callback is delivered on the main thread between frames (at the end of a frame), never
// from inside the call that caused it, so a handler may call the service again freely.
#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/services/signal.h"
#include <algorithm>
#include <optional>
#include <string>

namespace eng {

enum class AdKind { Interstitial, Rewarded, Banner };
const char* adKindName(AdKind kind); // "interstitial", "rewarded", "banner"

// Whether the consent question applies to this player, as the service reports it after start-up.
enum class ConsentDialogState { Unknown, Applies, DoesNotApply };

struct AdSdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

struct AdInfo {
    std::string adUnitId;
    AdKind kind = AdKind::Interstitial;
};

// Error codes of the local service.
namespace AdError {
constexpr int NoFill = 204;         // no advert to serve for this request
constexpr int NotReady = -24;       // show() without a loaded advert
constexpr int AlreadyShowing = -23; // show() while another full-screen advert is on screen
constexpr int NotInitialised = -1;  // load before initialisation completed
} // namespace AdError

struct AdErrorInfo {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

enum class BannerPosition { BottomCenter, TopCenter };

// What the screen shows of a full-screen advert in progress (the renderer draws it).
struct FullScreenAdState {
    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
    double elapsedSeconds = 0;
    double durationSeconds = 0;
    double remainingSeconds = 0; // countdown to the end of the advert (to the reward for rewarded ones)
};

struct BannerState {
    std::string adUnitId;
    BannerPosition position = BannerPosition::BottomCenter;
    Color backgroundColor = Color::white();
    bool loaded = false;  // an advert is in the banner
    bool visible = false; // shown (the renderer draws it when loaded too)

    // The strip it covers on a screen of `width` x `height` pixels: the whole width and 6 % of the
    // height (at least 50 px), at the bottom or the top. Screens keep their buttons out of it.
    Rect screenRect(float width, float height) const {
        const float h = std::max(50.0f, height * 0.06f);
        return {0, position == BannerPosition::TopCenter ? height - h : 0, width, h};
    }
};

struct AdEvents {
    Signal<const AdSdkConfiguration&> initialized;

    Signal<const AdInfo&> interstitialLoaded;
    Signal<const std::string& /*adUnitId*/, const AdErrorInfo&> interstitialLoadFailed;
    Signal<const AdInfo&, const AdErrorInfo&> interstitialDisplayFailed;
    Signal<const AdInfo&> interstitialDisplayed;
    Signal<const AdInfo&> interstitialClicked;
    Signal<const AdInfo&> interstitialHidden;

    Signal<const AdInfo&> rewardedLoaded;
    Signal<const std::string& /*adUnitId*/, const AdErrorInfo&> rewardedLoadFailed;
    Signal<const AdInfo&, const AdErrorInfo&> rewardedDisplayFailed;
    Signal<const AdInfo&> rewardedDisplayed;
    Signal<const AdInfo&> rewardedClicked;
    Signal<const AdInfo&> rewardedHidden;
    Signal<const AdReward&, const AdInfo&> rewardedReceivedReward;

    Signal<const AdInfo&> bannerLoaded;
    Signal<const std::string& /*adUnitId*/, const AdErrorInfo&> bannerLoadFailed;
};

class AdMediation {
public:
    virtual ~AdMediation() = default;

    AdEvents& events() { return m_events; }

    virtual void setSdkKey(const std::string& key) = 0;
    // Starts the service; `initialized` follows once.
    virtual void initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual void showMediationDebugger() = 0;

    virtual void loadInterstitial(const std::string& adUnitId) = 0;
    virtual bool isInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void showInterstitial(const std::string& adUnitId) = 0;

    virtual void loadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool isRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void showRewardedAd(const std::string& adUnitId) = 0;

    virtual void createBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void setBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
    virtual void showBanner(const std::string& adUnitId) = 0;
    virtual void hideBanner(const std::string& adUnitId) = 0;

    // For the renderer: the full-screen advert on screen, if any, and the banner.
    virtual std::optional<FullScreenAdState> fullScreenAd() const = 0;
    virtual std::optional<BannerState> banner() const = 0;
    // The player pressed the advert's close control. A rewarded advert closed before its countdown
    // ends pays nothing.
    virtual void closeFullScreenAd() = 0;

    // The engine calls this at the end of every frame with the real time since start-up.
    virtual void deliver(double realtime) { (void)realtime; }

protected:
    AdEvents m_events;
};

} // namespace eng
