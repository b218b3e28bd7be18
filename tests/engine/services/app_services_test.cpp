/*
 * Checks which addresses may be opened, what the app services answer about the device, and how
 * settings change those answers. A setting is a dotted name with a JSON value, and it arrives from
 * an input script, a direct apply or the services.json files. A device setting that is absent or
 * null leaves the answer to the window, while a set value, even 0, takes its place. Bad names and
 * values are refused with a reason, and the tests check that a refusal leaves earlier values
 * alone.
 */
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "temp_dir.h"
#include <gtest/gtest.h>

using namespace eng;

TEST(AppServices, OnlyWebAndStoreAddressesMayBeOpened) {
    // The scheme must stand at the very start, in either case, with something after it and no
    // space or line break anywhere. A single character before it is enough to refuse the address.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/app", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"market://details?id=com.example.game", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"", false},
        {"example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://example.com", false},
        {"xhttps://example.com", false},
    };
    for (auto [url, ok] : cases)
        EXPECT_EQ(urlMayBeOpened(url), ok) << url;
}

TEST(AppServices, HeadlessRunsListAddressesWithoutOpeningThem) {
    Engine engine(EngineConfig{}); // headless: nothing is ever started
    // True means accepted, not opened: a headless run adds the address to its report instead. The
    // ftp address below gives false and is left out of that list.
    EXPECT_TRUE(appServices().openUrl("market://details?id=x"));
    EXPECT_FALSE(appServices().openUrl("ftp://example.com"));
    EXPECT_TRUE(appServices().openUrl("https://example.com/rate"));
    nlohmann::ordered_json report;
    // If no section had this name, the report would stay null and the comparison below would fail.
    for (auto& [name, write] : engine.reportSections())
        if (name == "urlsOpened") write(report);
    EXPECT_EQ(report.dump(), R"(["market://details?id=x","https://example.com/rate"])");
}

TEST(AppServices, DeviceAnswersComeFromTheWindowUnlessSet) {
    Engine engine(EngineConfig{});
    // The third number is the density; 0 stands for unknown and is passed on as it is.
    engine.input.setScreen(720, 1280, 0);
    EXPECT_EQ(appServices().screenWidth(), 720);
    EXPECT_EQ(appServices().screenHeight(), 1280);
    EXPECT_EQ(appServices().dpi(), 0.0f) << "unknown density reads 0";
    EXPECT_FALSE(appServices().isPhone());
    EXPECT_EQ(appServices().internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);

    InputScript script;
    std::string error;
    // Parsing only checks and stores the entries; no answer changes until apply reaches their
    // frame.
    ASSERT_TRUE(
        script.parse(R"([{"frame": 1, "set": {"app.reachability": "none", "app.dpi": 326, "app.isPhone": true,
                                  "app.screenWidth": 0}},
                                 {"frame": 2, "set": {"app.dpi": null, "app.reachability": "carrier"}}])",
                     error))
        << error;
    script.apply(0, 1, engine.input, nullptr);
    EXPECT_EQ(appServices().internetReachability(), NetworkReachability::NotReachable);
    EXPECT_EQ(appServices().dpi(), 326.0f);
    // The window is 720 wide, so this 0 shows that a set zero counts as a value and not as unset.
    EXPECT_EQ(appServices().screenWidth(), 0);
    EXPECT_TRUE(appServices().isPhone());
    // Only frame 2's entry acts here: null removes the 326, and the window's density of 0 shows
    // again.
    script.apply(0, 2, engine.input, nullptr);
    EXPECT_EQ(appServices().dpi(), 0.0f) << "null goes back to the window's";
    EXPECT_EQ(appServices().internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    // Bad values are refused while parsing, before any frame runs: "wifi" is not a name this
    // setting takes, and a width may not be below 0.
    EXPECT_FALSE(script.parse(R"([{"frame": 1, "set": {"app.reachability": "wifi"}}])", error));
    EXPECT_FALSE(script.parse(R"([{"frame": 1, "set": {"app.screenWidth": -5}}])", error));
}

// A setting reaches its own member through the record's dotted name and is checked as content is:
// a refused value says what the setting takes and changes nothing.
TEST(ServiceSettings, ASettingIsCheckedAsContentAndChangesOnlyItsOwnMember) {
    ServiceSettings s;
    std::string error;
    ASSERT_TRUE(s.apply("ads.banner.loadLatency", 3, error)) << error;
    EXPECT_EQ(s.ads.banner.loadLatency, 3);
    EXPECT_EQ(s.ads.interstitial.loadLatency, 0.5) << "the other kinds keep theirs";
    ASSERT_TRUE(s.apply("app.dpi", 200, error)) << error;
    // Undoes the 200 set just above; null is accepted here because the density is optional.
    ASSERT_TRUE(s.apply("app.dpi", nullptr, error)) << error;
    EXPECT_FALSE(s.app.dpi) << "null: the window's";

    // Each entry is a name and value with the exact message expected. The last one shows that
    // names are checked per kind of ad: rewarded has a duration, banner has none.
    const std::pair<std::pair<const char*, Json>, const char*> refused[] = {
        {{"ads.rewarded.duration", 0.01}, "must be from 0.05 to 86400 (is 0.01)"},
        {{"ads.interstitial.loadFailureRate", 2}, "must be from 0 to 1 (is 2)"},
        {{"app.screenWidth", -5}, "must be from 0 to 100000 (is -5)"},
        {{"ads.consent", "maybe"}, "expected one of: unknown, applies, doesNotApply"},
        {{"ads.banner.loadFailureCode", 1.5}, "expected an integer"},
        {{"ads.banner.fill", "yes"}, "expected true or false"},
        {{"ads.banner.duration", 1}, "unknown setting"},
    };
    for (const auto& [setting, why] : refused) {
        // A fresh copy for each case, so a value that slipped through shows up at the setting that
        // caused it.
        const ServiceSettings before = s;
        EXPECT_FALSE(s.apply(setting.first, setting.second, error)) << setting.first;
        EXPECT_EQ(error, why) << setting.first;
        EXPECT_EQ(s.ads.rewarded.duration, before.ads.rewarded.duration);
        EXPECT_EQ(s.ads.interstitial.loadFailureRate, before.ads.interstitial.loadFailureRate);
        EXPECT_EQ(s.app.screenWidth, before.app.screenWidth);
    }
}

TEST(ServiceSettings, FilesLayerContentThenDataDirAndReportBadEntries) {
    TempDir content, data;
    writeText(content / "services.json", R"({"ads.rewarded.duration": 3, "ads.interstitial.fill": false})");
    // Overlaps the content file in one entry only: the duration goes from 3 to 1.5, while the
    // content's `fill` must survive the second file.
    writeText(data / "services.json", R"({"ads.rewarded.duration": 1.5})");
    {
        EngineConfig cfg;
        cfg.contentDir = content.path;
        cfg.dataDir = data.path;
        Engine engine(cfg);
        std::vector<std::string> errors;
        EXPECT_TRUE(engine.services.loadSettings(errors));
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(engine.services.settings().ads.rewarded.duration, 1.5);
        EXPECT_FALSE(engine.services.settings().ads.interstitial.fill);
        EXPECT_TRUE(std::filesystem::is_empty(data.path) == false); // only the settings file: nothing added
        EXPECT_FALSE(std::filesystem::exists(data / "store.sqlite")) << "loading settings writes nothing";
    }
    // One good entry and two bad ones, to show what happens to the good one.
    writeText(data / "services.json",
              R"({"ads.rewarded.duration": 2, "ads.bogus": 1, "app.isPhone": "yes"})");
    EngineConfig cfg;
    // No content directory this time, so the duration checked at the end is the built-in 10 and
    // not the content's 3.
    cfg.dataDir = data.path;
    Engine engine(cfg);
    std::vector<std::string> errors;
    EXPECT_FALSE(engine.services.loadSettings(errors));
    // Both bad entries are listed, so reading goes on after the first.
    ASSERT_EQ(errors.size(), 2u);
    // Searched for within the line, so whatever stands before the file name does not matter.
    EXPECT_NE(errors[0].find("services.json: ads.bogus: unknown field"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("services.json: app.isPhone: expected true or false"), std::string::npos) << errors[1];
    // The entry of 2 was valid but is dropped with the rest of its file.
    EXPECT_EQ(engine.services.settings().ads.rewarded.duration, 10) << "a broken file applies nothing";
}
