// The scene's scale follows the frame time: down when frames run long, up when there is room, and
// never back and forth between two steps.
#include "engine/render/render_scale.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {
// Feeds `windows` windows of frames that take `ms` each (every tenth `spikeMs` when given).
void feed(RenderScale& r, int windows, double ms, double spikeMs = 0) {
    for (int i = 0; i < windows * RenderScale::kWindow; ++i)
        r.frameTook(spikeMs > 0 && i % 10 == 0 ? spikeMs : ms);
}
int stepOf(const RenderScale& r) {
    const auto& steps = RenderScale::steps();
    return int(std::find(steps.begin(), steps.end(), r.quality()) - steps.begin());
}
} // namespace

TEST(RenderScale, StepsDownWhenFramesRunLongAndUpWhenThereIsRoom) {
    RenderScale r;
    EXPECT_EQ(r.quality(), (SceneQuality{1.0f, EdgeSmoothing::Multisample}));
    struct Stage {
        int windows;
        double ms, spikeMs;
        int step; // after the stage
        const char* why;
    };
    const Stage stages[] = {
        {1, 15.0, 60.0, 0, "a few slow frames in a window (a level starting) change nothing"},
        {1, 22.0, 0, 1, "down at the first window that runs long"},
        {2, 22.0, 0, 3, "one step per window that runs long"},
        {19, 4.0, 0, 3, "a step left for being too slow waits 10 s"},
        {4, 4.0, 0, 2, "then 2 s of room take a step up"},
        {3, 4.0, 0, 2, "room has to last 2 s"},
        {1, 4.0, 0, 1, "the next step up"},
        {30, 11.0, 0, 1, "11 ms here would take the full scale past the budget's margin"},
    };
    for (const Stage& s : stages) {
        feed(r, s.windows, s.ms, s.spikeMs);
        EXPECT_EQ(stepOf(r), s.step) << s.why;
    }
}

TEST(RenderScale, AStepThatProvedTooSlowWaitsLongerEachTime) {
    RenderScale r;
    // A machine where the full scale takes 20 ms and the next step 6: the step down looks as if
    // it had room for the full scale, which must not be tried again every few seconds.
    auto play = [&](int windows) {
        int changes = 0, step = stepOf(r);
        for (int w = 0; w < windows; ++w) {
            feed(r, 1, stepOf(r) == 0 ? 20.0 : 6.0);
            changes += stepOf(r) != step;
            step = stepOf(r);
        }
        return changes;
    };
    EXPECT_EQ(play(1), 1);  // down at once
    EXPECT_EQ(play(19), 0); // 10 s before the first try
    EXPECT_EQ(play(5), 2);  // 2 s of room: up, and down again
    EXPECT_EQ(play(42), 0); // 20 s before the next
    EXPECT_LE(play(400), 6) << "then 40 s, then a try every 80 s at most";
}

TEST(RenderScale, AFixedQualityIgnoresTheFrameTime) {
    RenderScale r;
    r.fix(RenderScale::fixedQuality(0.7f));
    feed(r, 10, 40.0);
    EXPECT_EQ(r.quality(), (SceneQuality{0.7f, EdgeSmoothing::Fxaa}));
    EXPECT_EQ(RenderScale::fixedQuality(2.0f), (SceneQuality{1.0f, EdgeSmoothing::Multisample}));
    EXPECT_EQ(RenderScale::fixedQuality(0.1f).scale, RenderScale::kMinScale);
}
