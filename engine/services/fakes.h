/*
 * Implements the advert, analytics, remote config and app service interfaces in memory, with
 * public fields serving as both script and record. A call from the game is logged or changes a
 * field, and no signal fires in response to it. Signals go out only when the test calls
 * completeInitialize() or complete(), or emits on events() itself. Each fake keeps its own state,
 * so they can be used singly or together.
 */
#pragma once
// Scriptable stand-ins for tests: each records what the game asked and lets the test decide the
// answers and fire the callbacks itself (synchronously, at the moment the test chooses). Install one
// with Services::install(); the store's stand-in is MemoryKeyValueStore (key_value_store.h).
#include "engine/services/ad_mediation.h"
#include "engine/services/analytics.h"
#include "engine/services/app_services.h"
#include "engine/services/remote_config.h"
#include <set>
#include <string>
#include <vector>

namespace eng {

// Loading only logs the call: to play a successful load, the test calls setReady() and then emits
// the loaded signal. Showing likewise leaves the displayed, hidden and reward signals to the test.
class FakeAdMediation : public AdMediation {
public:
    // Calls in order: "setSdkKey KEY", "initialize", "showMediationDebugger", "loadInterstitial UNIT",
    // "showInterstitial UNIT", "loadRewardedAd UNIT", "showRewardedAd UNIT", "createBanner UNIT",
    // "setBannerBackgroundColor UNIT", "showBanner UNIT", "hideBanner UNIT", "closeFullScreenAd".
    std::vector<std::string> calls;
    // Keyed by kind as well as unit, so one id can be ready as an interstitial and not as a
    // rewarded advert. Being a set, it holds one advert per pair: setReady() twice still allows a
    // single show.
    std::set<std::pair<AdKind, std::string>> ready; // a show consumes the unit's advert
    bool initialized = false;
    // Changed by the test alone; neither a show nor a close touches it.
    std::optional<FullScreenAdState> screen;
    std::optional<BannerState> bannerState;

    void setReady(AdKind kind, const std::string& unit, bool isReady) {
        if (isReady)
            ready.insert({kind, unit});
        else
            ready.erase({kind, unit});
    }
    // Completes initialisation the way the service would.
    void completeInitialize(ConsentDialogState consent) {
        // Set before the signal, so a handler that asks isInitialized() already gets true.
        initialized = true;
        m_events.initialized.emit(AdSdkConfiguration{consent});
    }
    // Compares the whole entry, unit included: "showBanner" does not count "showBanner b1".
    size_t countCalls(const std::string& call) const {
        size_t n = 0;
        for (auto& c : calls)
            n += c == call;
        return n;
    }

    void setSdkKey(const std::string& key) override { calls.push_back("setSdkKey " + key); }
    // isInitialized() stays false after this until completeInitialize() runs, which lets a test
    // hold the game in the waiting state.
    void initialize() override { calls.push_back("initialize"); }
    bool isInitialized() const override { return initialized; }
    void showMediationDebugger() override { calls.push_back("showMediationDebugger"); }
    void loadInterstitial(const std::string& u) override { calls.push_back("loadInterstitial " + u); }
    bool isInterstitialReady(const std::string& u) const override {
        return ready.count({AdKind::Interstitial, u}) != 0;
    }
    // A show with nothing ready is still logged; the erase then does nothing and no display
    // failure is raised.
    void showInterstitial(const std::string& u) override {
        calls.push_back("showInterstitial " + u);
        ready.erase({AdKind::Interstitial, u});
    }
    void loadRewardedAd(const std::string& u) override { calls.push_back("loadRewardedAd " + u); }
    bool isRewardedAdReady(const std::string& u) const override {
        return ready.count({AdKind::Rewarded, u}) != 0;
    }
    void showRewardedAd(const std::string& u) override {
        calls.push_back("showRewardedAd " + u);
        ready.erase({AdKind::Rewarded, u});
    }
    void createBanner(const std::string& u, BannerPosition position) override {
        calls.push_back("createBanner " + u);
        // Replaces any earlier banner, whatever its unit, and starts over with a white background,
        // not loaded and not visible.
        bannerState = BannerState{u, position};
    }
    void setBannerBackgroundColor(const std::string& u, Color color) override {
        calls.push_back("setBannerBackgroundColor " + u);
        // There is one banner and the unit is not compared, so any id recolours it. Before
        // createBanner() only the log entry remains; showBanner() and hideBanner() work the same
        // way.
        if (bannerState) bannerState->backgroundColor = color;
    }
    void showBanner(const std::string& u) override {
        calls.push_back("showBanner " + u);
        if (bannerState) bannerState->visible = true;
    }
    void hideBanner(const std::string& u) override {
        calls.push_back("hideBanner " + u);
        if (bannerState) bannerState->visible = false;
    }
    std::optional<FullScreenAdState> fullScreenAd() const override { return screen; }
    std::optional<BannerState> banner() const override { return bannerState; }
    void closeFullScreenAd() override { calls.push_back("closeFullScreenAd"); }
};

struct ProgressionRecord {
    std::string type;                                    // "progression" or "design"
    ProgressionStatus status = ProgressionStatus::Start; // progression only
    std::string name;                                    // the level, or the design event
    std::string build;                                   // the build version at the time
    bool operator==(const ProgressionRecord&) const = default;
};

// Each record copies the build current at that moment. An event, then configureBuild("1.2"), then
// another event gives records with an empty build and "1.2".
class RecordingProgressionAnalytics : public ProgressionAnalytics {
public:
    int initializeCount = 0;
    std::string build;
    std::vector<ProgressionRecord> records;

    void initialize() override { ++initializeCount; }
    void configureBuild(const std::string& version) override { build = version; }
    void progressionEvent(ProgressionStatus status, const std::string& level) override {
        records.push_back({"progression", status, level, build});
    }
    void designEvent(const std::string& eventName) override {
        // A design event has no status. Start is also the field's default, so an expected record
        // that leaves status unset compares equal.
        records.push_back({"design", ProgressionStatus::Start, eventName, build});
    }
};

struct EventRecord {
    std::string name;
    EventParams params;
    bool operator==(const EventRecord&) const = default;
};

class RecordingEventAnalytics : public EventAnalytics {
public:
    std::vector<EventRecord> reported; // every event, flushed or not
    size_t flushedCount = 0;           // the first flushedCount of `reported` went out
    int flushCalls = 0;

    void reportEvent(const std::string& name, const EventParams& params) override {
        reported.push_back({name, params});
    }
    void flush() override {
        ++flushCalls;
        // Moves the mark and removes nothing. With three events reported, a flush sets it to 3;
        // after two more, reported holds five and flushed() still returns the first three.
        flushedCount = reported.size();
    }
    std::vector<EventRecord> flushed() const {
        // flushedCount must not exceed reported.size(): a test that clears reported has to reset
        // the count too, or the range runs past the end.
        return {reported.begin(), reported.begin() + long(flushedCount)};
    }
};

class FakeRemoteConfig : public RemoteConfigService {
public:
    int fetchCount = 0;
    // Ignores both arguments and only counts; the answer comes when the test calls complete().
    void fetchConfigs(const Json&, const Json&) override { ++fetchCount; }
    const Json& config() const override { return m_config; }
    void complete(const ConfigResponse& response) {
        // Stored before the signal, so a handler reading config() sees the new values. The old
        // config is replaced whole, not merged.
        m_config = response.config;
        m_fetchCompleted.emit(response);
    }

private:
    Json m_config = Json::object();
};

class FakeAppServices : public AppServices {
public:
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    int width = 1080, height = 1920;
    float dotsPerInch = 420;
    bool phone = true;

    bool openUrl(const std::string& url) override {
        // Uses the same check as the local service, so a refused address fails here too and is not
        // listed.
        if (!urlMayBeOpened(url)) return false;
        m_urlsOpened.push_back(url);
        return true;
    }
    NetworkReachability internetReachability() const override { return reachability; }
    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    float dpi() const override { return dotsPerInch; }
    bool isPhone() const override { return phone; }
};

} // namespace eng
