#pragma once
// The screens the layout tests lay the shipped interface out on: a tall phone (19.5:9), 16:9 and
// the default 540 x 1170 window, as test parameters named "WxH"; the shipped level scene loaded on
// one of them; and how much two screen rectangles overlap.
#include "engine/math/geometry.h"
#include "game/settings/game_settings.h"
#include "shipped_level.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

struct PhoneScreen {
    int width, height;
};

inline auto phoneScreens() {
    return ::testing::Values(PhoneScreen{1080, 2340}, PhoneScreen{1080, 1920}, PhoneScreen{540, 1170});
}

inline std::string phoneScreenName(const ::testing::TestParamInfo<PhoneScreen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// A fresh run's level scene on `screen`, at level `curLevel`; false (a test failure) when it did
// not load.
inline bool loadOnPhone(ShippedLevel& level, PhoneScreen screen, int curLevel) {
    if (!level.load()) return false;
    level.engine->input.setScreen(screen.width, screen.height, 420);
    tb::GameSettings::setCurLevel(curLevel);
    if (level.engine->scenes.loadSceneNow("Level")) return true;
    ADD_FAILURE() << "the level scene did not load";
    return false;
}

// The width and height of the part two rectangles share (one of them 0 or less when they share none).
inline eng::Vec2 overlapOf(const eng::Rect& a, const eng::Rect& b) {
    return {std::min(a.max().x, b.max().x) - std::max(a.min().x, b.min().x),
            std::min(a.max().y, b.max().y) - std::max(a.min().y, b.min().y)};
}
