// The headless player taps interface elements named in its script.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace fs = std::filesystem;

static void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

TEST(UiScriptScenario, TapOnANamedElementClicksItsButton) {
    fs::path dir = fs::temp_directory_path() / ("tb_ui_scenario_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "content");
    fs::copy_file(fs::path(TB_CONTENT_DIR) / "layers.json", dir / "content" / "layers.json");
    // Two buttons on top of each other at the top-right corner: the later one is on top.
    write(dir / "content" / "scenes" / "Menu.json", R"({ "objects": [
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
    write(dir / "script.json", R"([
        {"frame": 3, "tap": {"ui": "ShopBtn"}},
        {"frame": 6, "tap": {"ui": "NoSuchElement"}},
        {"frame": 9, "tap": [10, 10]} ])");
    std::string cmd = std::string(TB_TEST_PLAYER) + " --headless --frames 12 --content " +
                      (dir / "content").string() + " --scene Menu --data-dir " + (dir / "data").string() +
                      " --script " + (dir / "script.json").string() + " --report " +
                      (dir / "report.json").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    nlohmann::json report = nlohmann::json::parse(std::ifstream(dir / "report.json"));
    EXPECT_EQ(report["ui"]["clicks"], 1);
    EXPECT_EQ(report["ui"]["clicked"], nlohmann::json::array({"ShopBtn"}));
    ASSERT_EQ(report["errors"].size(), 1u); // the missing element is logged
    EXPECT_NE(report["errors"][0].get<std::string>().find("NoSuchElement"), std::string::npos);
    fs::remove_all(dir);
}
