// The pictures of the fighters' skins, in the shop and as the silhouettes the reward screens fill:
// no part of a figure hangs below its feet (a long cape drawn at its full length stood out as a
// dark box over the reward screen's fill).
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

// Bottom edge of a child laid out around the picture's centre.
float bottomOf(const json& part) {
    for (const json& c : part["components"])
        if (c["type"] == "RectTransform")
            return c.value("anchoredPosition", json::array({0, 0}))[1].get<float>() -
                   c["sizeDelta"][1].get<float>() / 2;
    return 0;
}

// Every picture with feet (a "ShoeL" part) in the object tree, checked against them.
int checkFigures(const json& obj, const std::string& scene) {
    int figures = 0;
    const json& kids = obj.value("children", json::array());
    for (const json& k : kids)
        if (k["name"] == "ShoeL") {
            ++figures;
            const float feet = bottomOf(k);
            for (const json& part : kids)
                EXPECT_GE(bottomOf(part), feet - 0.5f)
                    << scene << ": " << part["name"] << " hangs below the feet of " << obj["name"];
        }
    for (const json& k : kids)
        figures += checkFigures(k, scene);
    return figures;
}

TEST(ItemPictures, NoPartOfAFigureHangsBelowItsFeet) {
    for (const char* scene : {"Level", "LevelMultiplier", "LevelItemProgress"}) {
        const json doc =
            json::parse(std::ifstream(std::string(TB_CONTENT_DIR) + "/scenes/" + scene + ".json"));
        int figures = 0;
        for (const json& root : doc["objects"])
            figures += checkFigures(root, scene);
        EXPECT_GT(figures, 0) << scene << " has no skin pictures";
    }
}

} // namespace
