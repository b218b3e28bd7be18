/*
 * Checks the local advert service by comparing time-stamped logs of its callbacks with the exact
 * lists expected. Requests such as load, show and close only schedule their outcome; callbacks
 * come out when deliver is called at the end of a frame, so each outcome lands on a frame
 * boundary. A rig owns the scripted behaviour, the clock and the service, and moves time on in 0.1
 * s steps. The SDK key and initialisation have to come before loads, or the loads fail. The last
 * test drives the same service through a whole engine, with its settings changed by an input
 * script.
 */
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/services/local_ad_mediation.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {

// Drives the local service with a hand-moved clock and writes down every callback it delivers.
struct AdRig {
    // Declared before the service, which is built from it. Tests change it after construction and
    // the service follows, so it must live as long as the service does.
    AdBehaviour behaviour;
    double now = 0;
    int ticks = 0; // the clock moves in whole 0.1 s frames
    // The clock lambda captures this rig's address, so a rig must stay where it was built and not
    // be copied or moved.
    LocalAdMediation ads{behaviour, [this] { return now; }, 7};
    std::vector<std::string> log;

    AdRig() {
        AdEvents& e = ads.events();
        // Stamps an entry with the time of delivery, not the time the event fell due. The
        // subscribers below capture this helper by value, so it may go out of scope when the
        // constructor ends.
        auto note = [this](const std::string& what) {
            char t[16];
            std::snprintf(t, sizeof t, "%.2f ", now);
            log.push_back(t + what);
        };
        e.initialized.subscribe([=](const AdSdkConfiguration& c) {
            note(std::string("initialized consent=") +
                 (c.consentDialogState == ConsentDialogState::Applies ? "applies" : "other"));
        });
        e.interstitialLoaded.subscribe([=](const AdInfo& i) { note("I loaded " + i.adUnitId); });
        e.interstitialLoadFailed.subscribe([=](const std::string& u, const AdErrorInfo& err) {
            note("I loadFailed " + u + " " + std::to_string(err.code));
        });
        e.interstitialDisplayFailed.subscribe([=](const AdInfo& i, const AdErrorInfo& err) {
            note("I displayFailed " + i.adUnitId + " " + std::to_string(err.code));
        });
        e.interstitialDisplayed.subscribe([=](const AdInfo& i) { note("I displayed " + i.adUnitId); });
        e.interstitialClicked.subscribe([=](const AdInfo& i) { note("I clicked " + i.adUnitId); });
        e.interstitialHidden.subscribe([=](const AdInfo& i) { note("I hidden " + i.adUnitId); });
        e.rewardedLoaded.subscribe([=](const AdInfo& i) { note("R loaded " + i.adUnitId); });
        e.rewardedLoadFailed.subscribe([=](const std::string& u, const AdErrorInfo& err) {
            note("R loadFailed " + u + " " + std::to_string(err.code));
        });
        e.rewardedDisplayFailed.subscribe([=](const AdInfo& i, const AdErrorInfo& err) {
            note("R displayFailed " + i.adUnitId + " " + std::to_string(err.code));
        });
        e.rewardedDisplayed.subscribe([=](const AdInfo& i) { note("R displayed " + i.adUnitId); });
        e.rewardedClicked.subscribe([=](const AdInfo& i) { note("R clicked " + i.adUnitId); });
        e.rewardedHidden.subscribe([=](const AdInfo& i) { note("R hidden " + i.adUnitId); });
        e.rewardedReceivedReward.subscribe(
            [=](const AdReward&, const AdInfo& i) { note("R reward " + i.adUnitId); });
        e.bannerLoaded.subscribe([=](const AdInfo& i) { note("B loaded " + i.adUnitId); });
        e.bannerLoadFailed.subscribe([=](const std::string& u, const AdErrorInfo& err) {
            note("B loadFailed " + u + " " + std::to_string(err.code));
        });
    }
    // Frames of 0.1 s until `until`, delivering at the end of each.
    void runTo(double until) {
        // The small tolerance stops a rounding error in the clock from adding an extra frame when
        // it has in effect reached the target.
        while (now + 1e-9 < until) {
            // Works the time out from the frame count. Adding 0.1 again and again would let
            // rounding errors build up and could push an event into the next frame.
            now = ++ticks * 0.1;
            ads.deliver(now);
        }
    }
    // Brings the service to the common starting point: initialised, clock at 1.00 and log empty.
    // Behaviour that affects initialisation has to be set before this call.
    void initialized() {
        ads.setSdkKey("key");
        ads.initialize();
        runTo(1);
        log.clear();
    }
};

} // namespace

TEST(LocalAdMediation, CallbackOrderForEachScriptedOutcome) {
    // One scripted outcome. setup is a plain function pointer, so the lambdas in the table cannot
    // capture anything and work only on the behaviour passed in.
    struct Case {
        const char* name;
        void (*setup)(AdBehaviour&);
        bool rewarded;
        std::vector<std::string> expected; // a load at 1.00, a show after the frame at 2.00
    };
    // Times count from the request, not from the callback before it. In the first case the load at
    // 1.00 takes 0.5 s and arrives at 1.50; the show at 2.00 is reported one frame later at 2.10,
    // yet the 5 s advert ends at 2.00 + 5 = 7.00, not 7.10.
    const Case cases[] = {
        {"interstitial watched",
         [](AdBehaviour&) {},
         false,
         {"1.50 I loaded u", "2.10 I displayed u", "7.00 I hidden u"}},
        {"interstitial clicked",
         [](AdBehaviour& b) { b.interstitial.clickAt = 1; },
         false,
         {"1.50 I loaded u", "2.10 I displayed u", "3.00 I clicked u", "7.00 I hidden u"}},
        {"interstitial no fill",
         [](AdBehaviour& b) { b.interstitial.fill = false; },
         false,
         {"1.50 I loadFailed u 204", "2.10 I displayFailed u -24"}},
        {"interstitial load failure",
         [](AdBehaviour& b) {
             // A rate of 1 makes the load fail for certain, and the chosen code is passed on
             // unchanged. The show that follows has nothing loaded and reports -24, the same as
             // after no fill.
             b.interstitial.loadFailureRate = 1;
             b.interstitial.loadFailureCode = -1009;
         },
         false,
         {"1.50 I loadFailed u -1009", "2.10 I displayFailed u -24"}},
        {"interstitial display failure",
         [](AdBehaviour& b) {
             // Here the load succeeds and the show fails with the chosen code. The rewarded
             // display failure further down sets no code and gets -1.
             b.interstitial.displayFailure = true;
             b.interstitial.displayFailureCode = -5;
         },
         false,
         {"1.50 I loaded u", "2.10 I displayFailed u -5"}},
        {"rewarded watched to the reward",
         [](AdBehaviour& b) { b.rewarded.loadLatency = 0.3; },
         true,
         {"1.30 R loaded u", "2.10 R displayed u", "12.00 R reward u", "12.00 R hidden u"}},
        {"rewarded closed early",
         [](AdBehaviour& b) {
             // Closed 3 s after the show at 2.00, so hidden comes at 5.00, before the full 10 s,
             // and no reward is given.
             b.rewardedWatch = false;
             b.rewardedCloseAfter = 3;
         },
         true,
         {"1.50 R loaded u", "2.10 R displayed u", "5.00 R hidden u"}},
        {"rewarded clicked, then watched",
         [](AdBehaviour& b) {
             // The click falls at 2 + 2 = 4.00 and the end at 2 + 4 = 6.00. Reward and hidden
             // share that frame, with the reward first, so a handler for hidden already knows
             // whether it was earned.
             b.rewarded.duration = 4;
             b.rewarded.clickAt = 2;
         },
         true,
         {"1.50 R loaded u", "2.10 R displayed u", "4.00 R clicked u", "6.00 R reward u", "6.00 R hidden u"}},
        {"rewarded click after closing never comes",
         [](AdBehaviour& b) {
             // The click would be due at 4.00 but the advert closes at 3.00, and closing drops
             // what is still pending for it.
             b.rewardedWatch = false;
             b.rewardedCloseAfter = 1;
             b.rewarded.clickAt = 2;
         },
         true,
         {"1.50 R loaded u", "2.10 R displayed u", "3.00 R hidden u"}},
        {"rewarded display failure",
         [](AdBehaviour& b) { b.rewarded.displayFailure = true; },
         true,
         {"1.50 R loaded u", "2.10 R displayFailed u -1"}},
        {"rewarded no fill",
         [](AdBehaviour& b) { b.rewarded.fill = false; },
         true,
         {"1.50 R loadFailed u 204", "2.10 R displayFailed u -24"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so clock, log and loaded adverts start afresh.
        AdRig rig;
        c.setup(rig.behaviour);
        rig.initialized();
        if (c.rewarded)
            rig.ads.loadRewardedAd("u");
        else
            rig.ads.loadInterstitial("u");
        rig.runTo(2);
        if (c.rewarded)
            rig.ads.showRewardedAd("u");
        else
            rig.ads.showInterstitial("u");
        // Runs well past the last expected event at 12.00, so a stray late callback would show up
        // in the log.
        rig.runTo(20);
        EXPECT_EQ(rig.log, c.expected);
        EXPECT_FALSE(rig.ads.fullScreenAd());
        // Shown or failed, the advert is used up.
        EXPECT_FALSE(c.rewarded ? rig.ads.isRewardedAdReady("u") : rig.ads.isInterstitialReady("u"));
    }
}

TEST(LocalAdMediation, InitialisationReportsConsentAndGatesLoads) {
    AdRig rig;
    rig.behaviour.consent = ConsentDialogState::Applies;
    rig.behaviour.initLatency = 0.5;
    // Made at time 0 and due at 0.50, the same frame as the initialisation; the two are delivered
    // in the order they were requested.
    rig.ads.loadInterstitial("early"); // before initialise: fails
    rig.ads.setSdkKey("key");
    rig.ads.initialize();
    rig.ads.initialize(); // a second call is ignored
    EXPECT_TRUE(rig.log.empty()) << "callbacks wait for the end of the frame";
    rig.runTo(1);
    EXPECT_EQ(rig.log,
              (std::vector<std::string>{"0.50 I loadFailed early -1", "0.50 initialized consent=applies"}));
    EXPECT_TRUE(rig.ads.isInitialized());
}

TEST(LocalAdMediation, ReadinessAndOverlappingShows) {
    AdRig rig;
    rig.initialized();
    rig.ads.loadInterstitial("i");
    rig.ads.loadInterstitial("i"); // already loading: one request
    rig.ads.loadRewardedAd("r");
    EXPECT_FALSE(rig.ads.isInterstitialReady("i"));
    rig.runTo(2);
    EXPECT_TRUE(rig.ads.isInterstitialReady("i"));
    EXPECT_FALSE(rig.ads.isRewardedAdReady("i")) << "readiness is per kind and unit";
    rig.ads.showInterstitial("i");
    // The interstitial was requested at the same instant and has not been reported as displayed
    // yet, but it already holds the screen, so this show is refused with -23.
    rig.ads.showRewardedAd("r"); // another advert is on screen
    rig.runTo(3);
    EXPECT_EQ(rig.log, (std::vector<std::string>{"1.50 I loaded i", "1.50 R loaded r", "2.10 I displayed i",
                                                 "2.10 R displayFailed r -23"}));
    // The refused rewarded advert stays loaded for later.
    EXPECT_TRUE(rig.ads.isRewardedAdReady("r"));
}

TEST(LocalAdMediation, CountdownAndCloseControl) {
    AdRig rig;
    rig.initialized();
    rig.ads.loadRewardedAd("r");
    rig.runTo(2);
    rig.ads.showRewardedAd("r");
    rig.runTo(5);
    auto shown = rig.ads.fullScreenAd();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, AdKind::Rewarded);
    // Shown at 2.00 and read at 5.00: 3 s have passed and 7 of the 10 remain.
    EXPECT_NEAR(shown->elapsedSeconds, 3, 1e-6);
    EXPECT_NEAR(shown->remainingSeconds, 7, 1e-6);
    rig.ads.closeFullScreenAd(); // before the reward: closes without it
    EXPECT_TRUE(rig.ads.fullScreenAd()) << "the close is delivered at the end of the frame";
    // Goes beyond 12.00, when the reward would have been due, to show that closing early cancels
    // it.
    rig.runTo(20);
    EXPECT_EQ(rig.log,
              (std::vector<std::string>{"1.50 R loaded r", "2.10 R displayed r", "5.10 R hidden r"}));
    EXPECT_FALSE(rig.ads.fullScreenAd());
}

TEST(LocalAdMediation, BannerLoadsRefreshesAndKeepsItsLook) {
    AdRig rig;
    rig.behaviour.bannerRefresh = 5;
    rig.initialized();
    rig.ads.createBanner("b", BannerPosition::BottomCenter);
    rig.ads.setBannerBackgroundColor("b", Color(0, 0, 1));
    // Visibility is a wish that can be set before anything has loaded, so visible is true here
    // while loaded is still false.
    rig.ads.showBanner("b");
    auto b = rig.ads.banner();
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->visible);
    EXPECT_FALSE(b->loaded);
    EXPECT_EQ(b->backgroundColor, Color(0, 0, 1));
    rig.runTo(12);
    // Created at 1.00, the banner first loads at 2.00 and then every 5 s: 7.00 and 12.00. Each
    // refresh reports as a new load.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"2.00 B loaded b", "7.00 B loaded b", "12.00 B loaded b"}));
    // Hiding changes only the visible flag; the loaded advert stays.
    rig.ads.hideBanner("b");
    EXPECT_FALSE(rig.ads.banner()->visible);
    EXPECT_TRUE(rig.ads.banner()->loaded);
}

TEST(LocalAdMediation, HandlersThatCallBackWaitForTheNextFrame) {
    AdRig rig;
    // With no latency a reload is due the moment it is requested, so only the delivery rule can
    // hold it back to the next frame.
    rig.behaviour.interstitial.loadLatency = 0;
    rig.initialized();
    int loads = 0;
    // Reloading from the hidden callback, as a game does, must not deliver within the same delivery.
    rig.ads.events().interstitialHidden.subscribe(
        [&](const AdInfo& i) { rig.ads.loadInterstitial(i.adUnitId); });
    rig.ads.events().interstitialLoaded.subscribe([&](const AdInfo&) { ++loads; });
    rig.ads.loadInterstitial("i");
    rig.runTo(1.1);
    rig.ads.showInterstitial("i");
    // Shown at 1.10 for 5 s, so it is hidden at 6.10. The handler's reload is queued during that
    // delivery and must wait, which leaves the count at 1 until 6.20.
    rig.runTo(6.1); // hidden at 6.1
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(rig.ads.isInterstitialReady("i"));
    rig.runTo(6.2);
    EXPECT_EQ(loads, 2);
}

TEST(AdSettings, ScriptSetChangesTheRunningService) {
    Engine engine(EngineConfig{});
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse(
        R"([{"frame": 1, "set": {"ads.interstitial.fill": false, "ads.rewarded.watch": false}}])", error))
        << error;
    // A value of the wrong type is rejected when the script is parsed, and the error names the
    // setting.
    EXPECT_FALSE(script.parse(R"([{"frame": 1, "set": {"ads.rewarded.duration": "long"}}])", error));
    EXPECT_NE(error.find("ads.rewarded.duration"), std::string::npos) << error;
    // The right type is not enough: a failure rate of 2 lies outside the range for a probability.
    EXPECT_FALSE(script.parse(R"([{"frame": 1, "set": {"ads.interstitial.loadFailureRate": 2}}])", error));

    // Parsed again because two failed parses came in between, so that the script applied next is
    // known to be this one.
    ASSERT_TRUE(script.parse(
        R"([{"frame": 1, "set": {"ads.interstitial.fill": false, "ads.rewarded.watch": false}}])", error));
    script.apply(0, 1, engine.input, nullptr);
    EXPECT_FALSE(engine.services.settings().ads.interstitial.fill);
    EXPECT_FALSE(engine.services.settings().ads.rewardedWatch);

    // Through the engine: callbacks arrive at the end of a frame, on its real-time clock.
    std::vector<int> codes;
    ads().events().interstitialLoadFailed.subscribe(
        [&](const std::string&, const AdErrorInfo& e) { codes.push_back(e.code); });
    ads().setSdkKey("k");
    // Ten frames of 0.1 s follow, a full second, so that initialisation is done before the load is
    // requested.
    ads().initialize();
    for (int i = 0; i < 10; ++i)
        engine.frame(0.1);
    ads().loadInterstitial("i");
    for (int i = 0; i < 4; ++i)
        engine.frame(0.1);
    // After four frames only 0.4 s of the 0.5 s load latency have passed; the fifth frame reaches
    // it and delivers the failure.
    EXPECT_TRUE(codes.empty());
    engine.frame(0.1);
    EXPECT_EQ(codes, std::vector<int>{AdError::NoFill});
}
