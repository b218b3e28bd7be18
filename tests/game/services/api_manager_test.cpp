// The ads manager on a scripted advert service: start-up and consent, the interstitial interval,
// rewarded outcomes, the outcome reports, the banner and load retries.
#include "../support/game_fixture.h"
#include "game/services/api_manager.h"

using namespace tb;
using tbtest::GameFixture;

namespace {

// The ids the manager loads under when a test gives none of its own in the scene. Readiness set
// and signals sent under them therefore concern the same adverts that the manager asks for.
constexpr const char* kInter = "INTERSTITIAL_AD_UNIT_ID";
constexpr const char* kRew = "REWARDED_AD_UNIT_ID";
// Handed to the service's signals by the tests, which play the part of the service: an advert
// moves on when a test emits its next signal.
const eng::AdInfo kInterInfo{kInter, eng::AdKind::Interstitial};
const eng::AdInfo kRewInfo{kRew, eng::AdKind::Rewarded};

// Builds the record that a report is compared with. The parameters go in the order type,
// placement, result, connection, and one test reads connection by its index 3, so the order here
// has to follow the reports. The default connection of 1 is what these tests get without touching
// reachability.
eng::EventRecord adEvent(const char* name, const char* type, const char* placement, const char* result,
                         int connection = 1) {
    eng::EventParams p;
    p.add("ad_type", type).add("placement", placement).add("result", result).add("connection", connection);
    return {name, p};
}

struct AdsTest : GameFixture {
    // Set in the constructor so that it is in place before a test boots. Tests that call fresh()
    // set it again before their next boot.
    AdsTest() { useFakeAds = true; }

    // A scene with the settings object and the ads manager only: nothing ends the level.
    void bootWith(const std::string& managerFields = "") {
        content.write("templates/Levels.json", tbtest::layoutTemplates(3));
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        content.write("scenes/Level.json", R"({"objects": [
            {"name": "GameSettings", "components": [{"type": "GameSettings", "CLEAR_SAVES": false,
                "levelsConfig": "Config", "levelsTemplates": )" +
                                               tbtest::levelRefs(3) + R"(}]},
            )" + tbtest::apiManagerObject(managerFields) +
                                               "]}");
        boot();
    }
    // Start-up completes and both advert kinds are loaded.
    void bootReady(const std::string& managerFields = "") {
        // Initialisation is completed before readiness is set, so the loads that follow it have
        // already been requested. Tests that count load calls after this start from one for each
        // kind, not from zero.
        bootWith(managerFields);
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        fakeAds->setReady(eng::AdKind::Interstitial, kInter, true);
        fakeAds->setReady(eng::AdKind::Rewarded, kRew, true);
    }
    APIManager& ads() { return *APIManager::instance(); }
    // Picks the advert reports out of everything reported by their common prefix, so other events
    // in between do not disturb a comparison. The copies stay in the order of reporting.
    std::vector<eng::EventRecord> adEvents() {
        std::vector<eng::EventRecord> out;
        for (const eng::EventRecord& e : events().reported)
            if (e.name.starts_with("video_ads")) out.push_back(e);
        return out;
    }
    // Counts the managers in the world instead of asking instance(), which would hide a second
    // copy.
    size_t apiManagers() { return engine->world.findObjectsOfType<APIManager>(true).size(); }
};

} // namespace

TEST_F(AdsTest, OneManagerSurvivesSceneLoadsAndSetsTheServiceUpAfterInitialising) {
    bootWith(R"("SDKKey": "key-1", "interstitialAdUnitIdAndroid": "i-1", "rewardedAdUnitIdAndroid": "r-1",
                "bannerAdUnitIdAndroid": "b-1")");
    // No advert is requested until the service says it is initialised: so far the key and the
    // initialise call have gone out, in that order. The whole list is compared, so an extra or
    // misplaced call fails the test as well.
    EXPECT_EQ(fakeAds->calls, (std::vector<std::string>{"setSdkKey key-1", "initialize"}));
    fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
    EXPECT_EQ(fakeAds->calls, (std::vector<std::string>{"setSdkKey key-1", "initialize",
                                                        "loadInterstitial i-1", "loadRewardedAd r-1",
                                                        "createBanner b-1", "setBannerBackgroundColor b-1"}));
    APIManager* first = APIManager::instance();
    // The reload builds the scene's manager a second time while the first lives on. The frame lets
    // that copy go before the managers are counted, and the single initialize call below shows
    // that it started nothing.
    ASSERT_TRUE(engine->scenes.loadSceneNow("Level"));
    frames(1);
    EXPECT_EQ(APIManager::instance(), first);
    EXPECT_EQ(apiManagers(), 1u) << "the later copy removed itself";
    EXPECT_EQ(fakeAds->countCalls("initialize"), 1u);
}

TEST_F(AdsTest, ConsentIsStoredOnceWhenItApplies) {
    struct Case {
        eng::ConsentDialogState consent;
        bool debugger;
        bool stored;
    };
    // Applies is the one state of the three that stores an answer. The debugger is switched on for
    // the second case, so its call is expected there and in neither of the others.
    for (const Case c : {Case{eng::ConsentDialogState::Applies, false, true},
                         Case{eng::ConsentDialogState::DoesNotApply, true, false},
                         Case{eng::ConsentDialogState::Unknown, false, false}}) {
        SCOPED_TRACE(int(c.consent));
        fresh();
        useFakeAds = true;
        bootWith(c.debugger ? R"("USE_MEDIATION_DEBUGGER": true)" : "");
        fakeAds->completeInitialize(c.consent);
        EXPECT_EQ(store().hasKey("GDPRSET"), c.stored);
        if (c.stored) {
            EXPECT_EQ(store().getString("GDPRSET"), "OK");
        }
        EXPECT_EQ(fakeAds->countCalls("showMediationDebugger"), c.debugger ? 1u : 0u);
        // Consent does not hold back loading: the interstitial is requested once in each of the
        // three cases.
        EXPECT_EQ(fakeAds->countCalls("loadInterstitial INTERSTITIAL_AD_UNIT_ID"), 1u);
    }
}

// Measured from the start of the run, requests come at 10 s (refused), 31 s (shown), 41 s
// (refused, then a rewarded advert), 66 s (refused) and 72 s (shown).
TEST_F(AdsTest, InterstitialsKeepTheirIntervalAndARewardedAdvertRestartsTheClock) {
    bootReady();
    int ended = 0;
    // The clock starts with the run: nothing for the first 30 s, and no report for a refusal.
    seconds(10);
    EXPECT_FALSE(APIManager::ShowInterstitial("ad_on_replay", [&] { ++ended; }));
    // A refusal by the interval runs the end callback at once, so the flow that asked for the
    // advert goes on without one.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(adEvents().empty());

    seconds(21);
    EXPECT_TRUE(APIManager::ShowInterstitial("ad_on_replay", [&] { ++ended; }));
    EXPECT_EQ(ended, 1) << "called when the advert is displayed";
    fakeAds->events().interstitialDisplayed.emit(kInterInfo);
    EXPECT_EQ(ended, 2);
    // Made ready again so that the next refusal comes from the interval and not from a missing
    // advert.
    fakeAds->setReady(eng::AdKind::Interstitial, kInter, true);

    // A second request 10 s later is refused at once.
    seconds(10);
    EXPECT_FALSE(APIManager::ShowInterstitial("ad_on_replay", [&] { ++ended; }));
    EXPECT_EQ(ended, 3);

    // A rewarded advert 10 s after the interstitial: the next one waits 30 s from it.
    EXPECT_TRUE(APIManager::ShowRewardedAd({}, {}, "skip_level"));
    // After these 25 s the interstitial is 35 s old and the rewarded advert 25 s, so a refusal
    // proves that the rewarded one counts. Six seconds more make it 31 s and the request passes.
    seconds(25);
    EXPECT_FALSE(APIManager::ShowInterstitial("ad_on_replay", {}));
    seconds(6);
    EXPECT_TRUE(APIManager::ShowInterstitial("ad_on_replay", {}));
    // No display signal was sent for the rewarded advert or for this one, so the clock restarts
    // when an advert is started, not when it is displayed.
    EXPECT_NEAR(APIManager::getLastAdElapsedSec(), 0, 1e-6);
}

TEST_F(AdsTest, AnEarlierPendingEndCallbackRunsBeforeTheNextRequest) {
    bootReady(R"("minInterstititialTimeInterval": 0)");
    std::vector<std::string> order;
    // The first request starts its advert and keeps the callback for a display signal that has not
    // come. The second runs that waiting callback, then is refused and runs its own. If it merely
    // replaced the stored callback, the first caller would never be told to go on.
    EXPECT_TRUE(APIManager::ShowInterstitial("ad_on_replay", [&] { order.push_back("first"); }));
    EXPECT_FALSE(APIManager::ShowInterstitial("ad_on_replay", [&] { order.push_back("second"); }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    // The late display signal finds no callback waiting, so the list does not grow.
    fakeAds->events().interstitialDisplayed.emit(kInterInfo);
    EXPECT_EQ(order.size(), 2u) << "each end callback runs once";
}

TEST_F(AdsTest, EachStartedAdvertReportsItsOutcomeOnce) {
    bootReady(R"("minInterstititialTimeInterval": 0)");
    int paid = 0, failed = 0;
    auto show = [&](const char* placement) {
        return APIManager::ShowRewardedAd([&] { ++paid; }, [&] { ++failed; }, placement);
    };

    // Rewarded: the reward, then the close.
    ASSERT_TRUE(show("x2_diamonds"));
    // Active covers the time from the request to the display signal. It is false again from the
    // display on, although the advert has not been closed yet.
    EXPECT_TRUE(APIManager::IsAdORRewardedActive());
    fakeAds->events().rewardedDisplayed.emit(kRewInfo);
    EXPECT_FALSE(APIManager::IsAdORRewardedActive());
    // The reward pays and reports the advert as watched. The close that follows must neither run
    // the failure callback nor add a cancel report.
    fakeAds->events().rewardedReceivedReward.emit({"coins", 5}, kRewInfo);
    fakeAds->events().rewardedHidden.emit(kRewInfo);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(failed, 0);

    // Rewarded: closed early; a reward after the close pays nothing.
    fakeAds->setReady(eng::AdKind::Rewarded, kRew, true);
    // Readiness was set again because the first advert used it up. It is not set after this one,
    // which leaves nothing ready for skip_level further down.
    ASSERT_TRUE(show("get_gift"));
    fakeAds->events().rewardedHidden.emit(kRewInfo);
    fakeAds->events().rewardedReceivedReward.emit({"coins", 5}, kRewInfo);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(failed, 1);

    // Interstitial: watched at display, nothing more at the close.
    ASSERT_TRUE(APIManager::ShowInterstitial("ad_on_replay", {}));
    fakeAds->events().interstitialDisplayed.emit(kInterInfo);
    fakeAds->events().interstitialHidden.emit(kInterInfo);

    // Nothing ready: reported, refused, and neither callback ever runs.
    EXPECT_FALSE(show("skip_level"));

    // Each of the three adverts that started leaves three records (available, started, watch) and
    // the refused request leaves one, ten in all. The reward after the close and the close of the
    // interstitial add nothing.
    EXPECT_EQ(adEvents(), (std::vector<eng::EventRecord>{
                              adEvent("video_ads_available", "rewarded", "x2_diamonds", "success"),
                              adEvent("video_ads_started", "rewarded", "x2_diamonds", "start"),
                              adEvent("video_ads_watch", "rewarded", "x2_diamonds", "watched"),
                              adEvent("video_ads_available", "rewarded", "get_gift", "success"),
                              adEvent("video_ads_started", "rewarded", "get_gift", "start"),
                              adEvent("video_ads_watch", "rewarded", "get_gift", "cancel"),
                              adEvent("video_ads_available", "interstitial", "ad_on_replay", "success"),
                              adEvent("video_ads_started", "interstitial", "ad_on_replay", "start"),
                              adEvent("video_ads_watch", "interstitial", "ad_on_replay", "watched"),
                              adEvent("video_ads_available", "rewarded", "skip_level", "not_available"),
                          }));
    EXPECT_EQ(paid + failed, 2);
    // Index 3 is connection, the fourth parameter in the order of reporting. The stored type is
    // checked on its own, apart from the value.
    for (const eng::EventRecord& e : adEvents())
        EXPECT_TRUE(std::holds_alternative<int32_t>(e.params.entries()[3].second)) << "connection is an int";
}

TEST_F(AdsTest, ARefusedRequestKeepsTheAdvertOnScreen) {
    bootReady(R"("minInterstititialTimeInterval": 0)");
    int paidFirst = 0, paidSecond = 0;
    ASSERT_TRUE(APIManager::ShowRewardedAd([&] { ++paidFirst; }, {}, "continue_play"));
    // While it runs, two requests that are not ready.
    fakeAds->setReady(eng::AdKind::Interstitial, kInter, false);
    // The rewarded advert on screen has used up its readiness, so this request is refused. Its
    // callback must not take the place of the one that is still waiting for a reward.
    EXPECT_FALSE(APIManager::ShowRewardedAd([&] { ++paidSecond; }, {}, "start_bigger"));
    EXPECT_FALSE(APIManager::ShowInterstitial("ad_on_replay", {}));
    fakeAds->events().rewardedReceivedReward.emit({"r", 1}, kRewInfo);
    EXPECT_EQ(paidFirst, 1);
    EXPECT_EQ(paidSecond, 0);
    // The report names the placement of the advert on screen. Had a refused request overwritten
    // the remembered advert, start_bigger or ad_on_replay would appear here.
    EXPECT_EQ(adEvents().back(), adEvent("video_ads_watch", "rewarded", "continue_play", "watched"));
}

TEST_F(AdsTest, DisplayFailuresEndTheAdvertAndLoadAnother) {
    bootReady(R"("minInterstititialTimeInterval": 0)");
    bool ended = false, failed = false;
    ASSERT_TRUE(APIManager::ShowInterstitial("ad_on_replay", [&] { ended = true; }));
    // A failed display runs the same end callback that a display would have run, so the caller is
    // not left waiting for an advert that will not appear.
    fakeAds->events().interstitialDisplayFailed.emit(kInterInfo, {-1, "x"});
    EXPECT_TRUE(ended);
    EXPECT_FALSE(APIManager::IsAdORRewardedActive());
    ASSERT_TRUE(APIManager::ShowRewardedAd(
        {}, [&] { failed = true; }, "get_fatality"));
    fakeAds->events().rewardedDisplayFailed.emit(kRewInfo, {-1, "x"});
    EXPECT_TRUE(failed);
    EXPECT_FALSE(APIManager::IsAdORRewardedActive());
    // One load comes from start-up and one from the failure. No time passes in this test, so
    // neither the retry delay nor the periodic checks can account for the second.
    EXPECT_EQ(fakeAds->countCalls("loadInterstitial INTERSTITIAL_AD_UNIT_ID"), 2u);
    EXPECT_EQ(fakeAds->countCalls("loadRewardedAd REWARDED_AD_UNIT_ID"), 2u);
}

TEST_F(AdsTest, NoManagerAnswersFalseAndCallsNothing) {
    content.write("templates/Levels.json", tbtest::layoutTemplates(1));
    content.write("levels/Config.json", tbtest::levelsConfig(1));
    content.write("scenes/Level.json", R"({"objects": []})");
    boot();
    bool called = false;
    // Without a manager the end callback is not run, unlike a refusal by the interval. A caller
    // has to go by the returned false here.
    EXPECT_FALSE(APIManager::ShowInterstitial("ad_on_replay", [&] { called = true; }));
    EXPECT_FALSE(APIManager::ShowRewardedAd([&] { called = true; }, [&] { called = true; }, "skip_level"));
    EXPECT_FALSE(called);
    EXPECT_FALSE(APIManager::IsRewardedAdReady());
    EXPECT_FALSE(APIManager::IsAdORRewardedActive());
    EXPECT_EQ(APIManager::getLastAdElapsedSec(), 0);
}

TEST_F(AdsTest, TheBannerShowsFromItsLevelOnAndHidesDuringFullScreenAdverts) {
    struct Case {
        int level;
        bool phone;
        std::vector<std::string> bannerCalls; // after set-up
    };
    // Banners start at level 2. On level 1 a phone shows the banner and hides it again, while
    // other devices make neither call.
    const Case cases[] = {
        {1, false, {}},
        {1, true, {"showBanner BANNER_AD_UNIT_ID", "hideBanner BANNER_AD_UNIT_ID"}},
        {2, false, {"showBanner BANNER_AD_UNIT_ID"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.phone ? " phone" : ""));
        fresh();
        useFakeAds = true;
        preset("Level", c.level);
        bootWith();
        auto app = std::make_unique<eng::FakeAppServices>();
        app->phone = c.phone;
        // Installed after boot() and before initialisation completes, because the banner is set up
        // on completion and the kind of device has to be known by then.
        engine->services.install(std::move(app));
        fakeAds->calls.clear();
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        std::vector<std::string> banner;
        for (const std::string& call : fakeAds->calls)
            if (call.starts_with("showBanner") || call.starts_with("hideBanner")) banner.push_back(call);
        EXPECT_EQ(banner, c.bannerCalls);
        EXPECT_EQ(ads().isBanerActive, c.level >= 2);
    }

    // On level 2: hidden while a rewarded advert starts, back when it is displayed.
    fakeAds->setReady(eng::AdKind::Rewarded, kRew, true);
    // The loop's last case is still running, so the level is 2 and its banner is visible when the
    // advert starts.
    ASSERT_TRUE(APIManager::ShowRewardedAd({}, {}, "get_shop_money"));
    EXPECT_FALSE(fakeAds->bannerState->visible);
    fakeAds->events().rewardedDisplayed.emit(kRewInfo);
    EXPECT_TRUE(fakeAds->bannerState->visible);

    // Assigning the level re-evaluates it, and so does every scene load.
    APIManager::setBannerShowLevel(3);
    EXPECT_FALSE(fakeAds->bannerState->visible);
    // The banner level is now 3, so level 3 is the first that shows it. The scene load after this
    // is what applies the new level to the banner.
    GameSettings::setCurLevel(3);
    ASSERT_TRUE(engine->scenes.loadSceneNow("Level"));
    EXPECT_TRUE(fakeAds->bannerState->visible);

    // Each banner load is reported on its own, leaving the remembered advert alone.
    events().reported.clear();
    fakeAds->events().bannerLoaded.emit({"BANNER_AD_UNIT_ID", eng::AdKind::Banner});
    EXPECT_EQ(adEvents(),
              std::vector<eng::EventRecord>{adEvent("video_ads_watch", "banner", "banner", "watched")});
}

TEST_F(AdsTest, FailedLoadsRetryAfterADoublingDelayUpToAMinute) {
    // Readiness reported as loaded keeps the periodic checks out of the count.
    bootReady();
    // Pairs what belongs to one advert kind: the expected load call, the failure signal and the
    // manager's own counter. The last two are references, so emitting a signal or writing the
    // counter reaches the live objects.
    struct Kind {
        const char* load;
        eng::Signal<const std::string&, const eng::AdErrorInfo&>& failed;
        int& attempts;
    };
    const Kind kinds[] = {
        {"loadInterstitial INTERSTITIAL_AD_UNIT_ID", fakeAds->events().interstitialLoadFailed,
         ads().retryAttempt},
        {"loadRewardedAd REWARDED_AD_UNIT_ID", fakeAds->events().rewardedLoadFailed,
         ads().retryAttemptRewAdd},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.load);
        // Sends one failure and checks the delay from both sides: no load up to 0.1 s before it,
        // exactly one by 0.1 s after it. For a wait of 2 that means none at 1.9 s and one at 2.1
        // s.
        auto retriedAfter = [&](double wait) {
            const size_t before = fakeAds->countCalls(k.load);
            k.failed.emit("unit", {204, "no fill"});
            seconds(wait - 0.1);
            const bool early = fakeAds->countCalls(k.load) != before;
            seconds(0.2);
            return !early && fakeAds->countCalls(k.load) == before + 1;
        };
        EXPECT_TRUE(retriedAfter(2));
        EXPECT_TRUE(retriedAfter(4));
        EXPECT_TRUE(retriedAfter(8));
        // Writing the counter stands for a long run of failures. Doubling without a limit would
        // give 2 to the power of 30 or more seconds, while the delay has to stay at 2 to the power
        // of 6, which is 64.
        k.attempts = 30;
        EXPECT_TRUE(retriedAfter(64)) << "the delay stops growing at 64 s";
    }
    // A successful load sets the counter of its own kind back to 0, so the next failure starts
    // again from the shortest delay.
    fakeAds->events().interstitialLoaded.emit(kInterInfo);
    fakeAds->events().rewardedLoaded.emit(kRewInfo);
    EXPECT_EQ(ads().retryAttempt, 0);
    EXPECT_EQ(ads().retryAttemptRewAdd, 0);
}

TEST_F(AdsTest, ReadinessIsCheckedEvery15SecondsForInterstitialsAnd5ForRewarded) {
    bootWith();
    fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
    // Drops the loads that follow initialisation, so the counts below hold the periodic checks
    // alone.
    fakeAds->calls.clear();
    // Rewarded checks fall at 5, 10 and 15 s and the interstitial check at 15 s. The extra 0.1 s
    // makes sure that the checks at 15 s are included.
    seconds(15.1);
    EXPECT_EQ(fakeAds->countCalls("loadInterstitial INTERSTITIAL_AD_UNIT_ID"), 1u);
    EXPECT_EQ(fakeAds->countCalls("loadRewardedAd REWARDED_AD_UNIT_ID"), 3u);
    fakeAds->setReady(eng::AdKind::Rewarded, kRew, true);
    // Two more rewarded checks fall into these 10 s, at 20 and 25 s. Both find the advert ready,
    // so the count stays at 3.
    seconds(10);
    EXPECT_EQ(fakeAds->countCalls("loadRewardedAd REWARDED_AD_UNIT_ID"), 3u)
        << "a ready advert is not reloaded";
}
