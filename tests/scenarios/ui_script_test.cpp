// The headless player taps interface elements named in its script.
#include "../support/temp_content.h"
#include <cstdlib>
#include <gtest/gtest.h>

TEST(UiScriptScenario, TapOnANamedElementClicksItsButton) {
    TempContent content;
    // Two buttons on top of each other at the top-right corner: the later one is on top.
    content.write("scenes/Menu.json", R"({ "objects": [
        { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
            { "name": "Under", "components": [
                { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                  "sizeDelta": [200, 200], "anchoredPosition": [-40, -40] },
                { "type": "Image" }, { "type": "Button" } ] },
            { "name": "ShopBtn", "components": [
                { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                  "sizeDelta": [200, 200], "anchoredPosition": [-40, -40] },
                { "type": "Image", "shape": "Icon", "icon": "Shop" }, { "type": "Button" } ] }
        ] } ] })");
    // The player refuses content without the sounds the game plays.
    std::filesystem::copy(std::string(TB_CONTENT_DIR) + "/sounds", content.dir / "sounds");
    content.write("script.json", R"([
        {"frame": 3, "tap": {"ui": "ShopBtn"}},
        {"frame": 6, "tap": {"ui": "NoSuchElement"}},
        {"frame": 9, "tap": [10, 10]} ])");
    const std::string d = content.path();
    std::string cmd = std::string(TB_TEST_PLAYER) + " --headless --frames 12 --content " + d +
                      " --scene Menu --data-dir " + d + "/data --script " + d + "/script.json --report " + d +
                      "/report.json 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    nlohmann::json report = nlohmann::json::parse(std::ifstream(content.dir / "report.json"));
    EXPECT_EQ(report["ui"]["clicks"], 1);
    EXPECT_EQ(report["ui"]["clicked"], nlohmann::json::array({"ShopBtn"}));
    ASSERT_EQ(report["errors"].size(), 1u); // the missing element is logged
    EXPECT_NE(report["errors"][0].get<std::string>().find("NoSuchElement"), std::string::npos);
}
