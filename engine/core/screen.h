#pragma once
// The screen the game is shown on: pixels, origin bottom-left. The device (or the headless
// player) reports it through the input; everything that needs the screen's size reads this one
// value, and the default is the portrait phone screen a run without a window pretends to have.
#include "engine/math/vec.h"
#include <algorithm>

namespace eng {

struct Screen {
    int width = 1080, height = 1920;
    float dpi = 0; // 0 when unknown

    // A zero-sized (minimised) screen reads as one pixel each way, so ratios stay finite.
    Vec2 size() const { return {float(std::max(1, width)), float(std::max(1, height))}; }
    float aspect() const { return size().x / size().y; }
};

} // namespace eng
