#pragma once
// The advert service of this machine: no network, no real adverts. Loads, fills, failures and how
// long an advert runs follow the settings (service_settings.h) on the engine's real-time clock, so a
// headless run is a pure function of its inputs. The desktop renderer draws the full-screen advert
// in progress from fullScreenAd() and calls closeFullScreenAd() from its close control.
#include "engine/core/random.h"
#include "engine/services/ad_mediation.h"
#include "engine/services/service_settings.h"
#include <functional>
#include <map>
#include <vector>

namespace eng {

class LocalAdMediation : public AdMediation {
public:
    // `behaviour` is read at every request, so settings changed during a run apply to the next one.
    // `now` gives the real time since start-up. Load failures by rate draw from a generator of the
    // service's own, so adverts never shift the game's random sequence.
    LocalAdMediation(const AdBehaviour& behaviour, std::function<double()> now, uint64_t seed);

    void setSdkKey(const std::string& key) override { m_sdkKey = key; }
    void initialize() override;
    bool isInitialized() const override { return m_initialized; }
    void showMediationDebugger() override;

    void loadInterstitial(const std::string& adUnitId) override { load(AdKind::Interstitial, adUnitId); }
    bool isInterstitialReady(const std::string& adUnitId) const override {
        return ready(AdKind::Interstitial, adUnitId);
    }
    void showInterstitial(const std::string& adUnitId) override { show(AdKind::Interstitial, adUnitId); }

    void loadRewardedAd(const std::string& adUnitId) override { load(AdKind::Rewarded, adUnitId); }
    bool isRewardedAdReady(const std::string& adUnitId) const override {
        return ready(AdKind::Rewarded, adUnitId);
    }
    void showRewardedAd(const std::string& adUnitId) override { show(AdKind::Rewarded, adUnitId); }

    void createBanner(const std::string& adUnitId, BannerPosition position) override;
    void setBannerBackgroundColor(const std::string& adUnitId, Color color) override;
    void showBanner(const std::string& adUnitId) override;
    void hideBanner(const std::string& adUnitId) override;

    std::optional<FullScreenAdState> fullScreenAd() const override;
    std::optional<BannerState> banner() const override { return m_banner; }
    void closeFullScreenAd() override;

    void deliver(double realtime) override;

    int debuggerShownCount() const { return m_debuggerShown; }

private:
    struct Unit {
        bool loading = false, loaded = false;
    };
    struct Showing {
        uint64_t id = 0;
        AdKind kind = AdKind::Interstitial;
        std::string unit;
        double start = 0, duration = 0;
        bool rewardGranted = false;
    };
    struct Pending {
        double due;
        uint64_t seq;
        uint64_t showing; // the advert on screen this belongs to; 0: none
        bool cancellable; // closing the advert early drops it
        std::function<void()> fire;
    };

    void load(AdKind kind, const std::string& unit);
    bool ready(AdKind kind, const std::string& unit) const;
    void show(AdKind kind, const std::string& unit);
    void schedule(double due, std::function<void()> fire, uint64_t showing = 0, bool cancellable = false);
    void displayFailed(AdKind kind, const std::string& unit, int code, const std::string& message);
    void hidden(uint64_t showingId);
    void loadBanner();

    const AdBehaviour& m_behaviour;
    std::function<double()> m_now;
    Random m_random;
    std::string m_sdkKey;
    bool m_initializing = false, m_initialized = false;
    int m_debuggerShown = 0;
    std::map<std::pair<AdKind, std::string>, Unit> m_units;
    std::optional<Showing> m_showing;
    uint64_t m_lastShowing = 0;
    std::optional<BannerState> m_banner;
    std::vector<Pending> m_pending;
    uint64_t m_seq = 0;
};

} // namespace eng
