// The scene's scale follows the frame time: down when frames run long and up when there is room,
// never back and forth between two steps, and a step that does not fit costs only a few frames.
#include "engine/render/render_scale.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {
// Feeds `frames` frames that take `ms` each (every tenth `spikeMs` when given).
void feed(RenderScale& r, int frames, double ms, double spikeMs = 0) {
    for (int i = 0; i < frames; ++i)
        r.frameTook(spikeMs > 0 && i % 10 == 0 ? spikeMs : ms);
}
int stepOf(const RenderScale& r) {
    const auto& steps = RenderScale::steps();
    return int(std::find(steps.begin(), steps.end(), r.quality()) - steps.begin());
}
constexpr int kWindow = RenderScale::kWindow, kProbe = RenderScale::kProbe;
} // namespace

TEST(RenderScale, StepsDownWhenFramesRunLongAndUpWhenThereIsRoom) {
    RenderScale r;
    EXPECT_EQ(r.quality(), (SceneQuality{1.0f, EdgeSmoothing::Fxaa}));
    struct Stage {
        int frames;
        double ms, spikeMs;
        int step; // after the stage
        const char* why;
    };
    const Stage stages[] = {
        {kWindow, 15.0, 60.0, 0, "a few slow frames in a window (a level starting) change nothing"},
        {kWindow, 18.0, 0, 1, "down at the first window that runs long, as far as its cost says: a step"},
        {kProbe, 30.0, 0, 4, "a step just taken is judged on its first frames; 30 ms there: the last step"},
        {3 * kWindow, 4.0, 0, 4, "room has to last 2 s"},
        {kWindow, 4.0, 0, 3, "then 2 s of room take a step up"},
        {4 * kWindow, 4.0, 0, 2, "the next step up"},
        {14 * kWindow, 4.0, 0, 2, "a step left for being too slow waits 10 s"},
        {4 * kWindow, 4.0, 0, 1, "then it is tried again"},
        {30 * kWindow, 11.0, 0, 1, "11 ms here would take the full scale past the budget's margin"},
    };
    for (const Stage& s : stages) {
        feed(r, s.frames, s.ms, s.spikeMs);
        EXPECT_EQ(stepOf(r), s.step) << s.why;
    }
}

TEST(RenderScale, AStartAtTooFineAScaleCostsOnlyItsFirstFrames) {
    RenderScale r;
    feed(r, kProbe - 1, 18.0);
    EXPECT_EQ(stepOf(r), 0);
    feed(r, 1, 18.0);
    EXPECT_EQ(stepOf(r), 1) << "18 ms at the full scale: 0.85 leaves room";
    RenderScale level;
    feed(level, 3, 150.0); // the first frames of a window: shaders and the scene loading
    feed(level, kProbe, 8.0);
    EXPECT_EQ(stepOf(level), 0) << "judged by the median, a few slow frames at the start do not count";
}

TEST(RenderScale, AStepThatProvedTooSlowWaitsLongerEachTimeAndCostsAFewFrames) {
    RenderScale r;
    // A machine where the full scale takes 18 ms and the next step 6: the step down looks as if
    // it had room for the full scale, which must not be tried again every few seconds, and each
    // try must cost only the frames that judge it.
    int over = 0;
    auto play = [&](int windows) {
        int changes = 0, step = stepOf(r);
        for (int f = 0; f < windows * kWindow; ++f) {
            const double ms = stepOf(r) == 0 ? 18.0 : 6.0;
            over += ms > RenderScale::kBudgetMs;
            r.frameTook(ms);
            changes += stepOf(r) != step;
            step = stepOf(r);
        }
        return changes;
    };
    EXPECT_EQ(play(1), 1);  // down at once
    EXPECT_EQ(play(19), 0); // 10 s before the first try
    EXPECT_EQ(play(5), 2);  // 2 s of room: up, and down again
    EXPECT_EQ(play(40), 0); // 20 s before the next
    EXPECT_LE(play(400), 6) << "then 40 s, then a try every 80 s at most";
    EXPECT_LE(over, 8 * kProbe) << "each try costs only the frames that judge it";
}

TEST(RenderScale, AFixedQualityIgnoresTheFrameTime) {
    RenderScale r;
    r.fix(RenderScale::fixedQuality(0.7f));
    feed(r, 10 * kWindow, 40.0);
    EXPECT_EQ(r.quality(), (SceneQuality{0.7f, EdgeSmoothing::Fxaa}));
    EXPECT_EQ(RenderScale::fixedQuality(2.0f), (SceneQuality{1.0f, EdgeSmoothing::Fxaa}));
    EXPECT_EQ(RenderScale::fixedQuality(0.1f).scale, RenderScale::kMinScale);
}

TEST(RenderScale, StartsAtTheStepThatFitsTheScreenOrTheLastRunsChoice) {
    struct Case {
        double pixels, budget;
        int step;
        const char* why;
    };
    const Case cases[] = {
        {540 * 1170, 0, 0, "the default window: the full scale"},
        {1080 * 1920, 0, 3, "0.65 of 1080 x 1920 has fewer pixels than the default window"},
        {1080 * 2340, 0, 4, "a phone's 1080 x 2340 needs 0.5"},
        {4000 * 8000, 0, 4, "never below the last step"},
        {1080 * 2340, 1080 * 2340 * 0.75 * 0.75, 2, "the last run proved 0.75 on this screen"},
        {1080 * 2340, 1080 * 2340 * 1.5, 0, "...or the full scale"},
        {540 * 1170, 1080 * 2340 * 0.25, 0, "0.5 proven on a phone's screen does not hold the default window back"},
    };
    for (const Case& c : cases) {
        RenderScale r;
        r.startFor(c.pixels, c.budget);
        EXPECT_EQ(stepOf(r), c.step) << c.why;
        EXPECT_EQ(r.provenPixels(c.pixels), 0) << "a start is not proven: " << c.why;
        feed(r, kWindow, 8.0);
        EXPECT_EQ(stepOf(r), c.step) << "8 ms frames keep it: " << c.why;
        const double proven = r.provenPixels(c.pixels);
        RenderScale next;
        next.startFor(c.pixels, proven);
        EXPECT_EQ(stepOf(next), c.step) << "the next run starts where this one proved itself: " << c.why;
    }
    RenderScale slow;
    slow.startFor(1080 * 1920);
    feed(slow, kProbe, 30.0);
    EXPECT_EQ(stepOf(slow), 4) << "a start that does not fit is judged on its first frames";
}
