#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "temp_dir.h"
#include <gtest/gtest.h>

using namespace eng;

TEST(AppServices, OnlyWebAndStoreAddressesMayBeOpened) {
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
    EXPECT_TRUE(appServices().openUrl("market://details?id=x"));
    EXPECT_FALSE(appServices().openUrl("ftp://example.com"));
    EXPECT_TRUE(appServices().openUrl("https://example.com/rate"));
    nlohmann::ordered_json report;
    for (auto& [name, write] : engine.reportSections())
        if (name == "urlsOpened") write(report);
    EXPECT_EQ(report.dump(), R"(["market://details?id=x","https://example.com/rate"])");
}

TEST(AppServices, DeviceAnswersComeFromTheWindowUnlessSet) {
    Engine engine(EngineConfig{});
    engine.input.setScreen(720, 1280, 0);
    EXPECT_EQ(appServices().screenWidth(), 720);
    EXPECT_EQ(appServices().screenHeight(), 1280);
    EXPECT_EQ(appServices().dpi(), 0.0f) << "unknown density reads 0";
    EXPECT_FALSE(appServices().isPhone());
    EXPECT_EQ(appServices().internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);

    InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse(R"([{"frame": 1, "set": {"app.reachability": "none", "app.dpi": 326, "app.isPhone": true,
                                  "app.screenWidth": 0}},
                                 {"frame": 2, "set": {"app.dpi": null, "app.reachability": "carrier"}}])",
                     error))
        << error;
    script.apply(0, 1, engine.input, nullptr);
    EXPECT_EQ(appServices().internetReachability(), NetworkReachability::NotReachable);
    EXPECT_EQ(appServices().dpi(), 326.0f);
    EXPECT_EQ(appServices().screenWidth(), 0);
    EXPECT_TRUE(appServices().isPhone());
    script.apply(0, 2, engine.input, nullptr);
    EXPECT_EQ(appServices().dpi(), 0.0f) << "null goes back to the window's";
    EXPECT_EQ(appServices().internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_FALSE(script.parse(R"([{"frame": 1, "set": {"app.reachability": "wifi"}}])", error));
    EXPECT_FALSE(script.parse(R"([{"frame": 1, "set": {"app.screenWidth": -5}}])", error));
}

TEST(ServiceSettings, FilesLayerContentThenDataDirAndReportBadEntries) {
    TempDir content, data;
    writeText(content / "services.json", R"({"ads.rewarded.duration": 3, "ads.interstitial.fill": false})");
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
    writeText(data / "services.json",
              R"({"ads.rewarded.duration": 2, "ads.bogus": 1, "app.isPhone": "yes"})");
    EngineConfig cfg;
    cfg.dataDir = data.path;
    Engine engine(cfg);
    std::vector<std::string> errors;
    EXPECT_FALSE(engine.services.loadSettings(errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("services.json: ads.bogus: unknown field"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("services.json: app.isPhone: expected true or false"), std::string::npos) << errors[1];
    EXPECT_EQ(engine.services.settings().ads.rewarded.duration, 10) << "a broken file applies nothing";
}
