// The development overlay: half-second averages of the frame's figures, F3 to show and hide it,
// and a panel drawn over everything while it is shown.
#include "engine/loop/engine.h"
#include "render_fixture.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(DevOverlayTest, ShowsHalfSecondAveragesOfTheFrame) {
    DevOverlay overlay;
    RenderStats stats;
    stats.drawCalls = 20;
    stats.triangles = 30000;
    FrameProfile f;
    f.intervalMs = 20;
    f.physicsMs = 2;
    f.animationMs = 1;
    f.renderMs = 4;
    for (int i = 0; i < 24; ++i) {
        f.frameMs = i % 2 ? 12 : 8; // averages to 10
        overlay.record(f, stats);
    }
    EXPECT_TRUE(overlay.text().empty()) << "not half a second yet";
    overlay.record(f, stats); // the 25th frame of 20 ms makes 500 ms; 252 ms of work in 25 frames
    EXPECT_EQ(overlay.text(), "frame 10.1 ms  50 fps\ndraws 20  triangles 30.0k\n"
                              "physics 2.0  animation 1.0  render 4.0  game 3.1 ms");
}

TEST(DevOverlayTest, TheFrameLoopFeedsItAndF3TogglesIt) {
    EngineConfig config;
    config.contentDir = TB_CONTENT_DIR; // the shipped font
    Engine engine(config);
    rendertest::Fixture f(engine);
    engine.input.queueKeyDown(Key::F3, 0);
    engine.frame(1.0 / 60);
    EXPECT_TRUE(engine.devOverlay.visible);
    for (int i = 0; i < 40; ++i)
        engine.frame(1.0 / 60);
    EXPECT_NE(engine.devOverlay.text().find("60 fps"), std::string::npos) << engine.devOverlay.text();
    EXPECT_GT(engine.profile.frameMs, 0);
    EXPECT_GE(engine.profile.frameMs, engine.profile.physicsMs + engine.profile.animationMs + engine.profile.renderMs);
    DrawList list;
    engine.renderer.gather(list, 360, 640);
    ASSERT_FALSE(list.ui.empty());
    EXPECT_LT(list.ui.front().corners[1].x, 40) << "the panel sits at the top-left corner";
    EXPECT_GT(list.ui.front().corners[1].y, 600);

    engine.input.queueKeyUp(Key::F3);
    engine.frame(1.0 / 60);
    engine.input.queueKeyDown(Key::F3, 0);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(engine.devOverlay.visible);
    engine.renderer.gather(list, 360, 640);
    EXPECT_TRUE(list.ui.empty());
}

} // namespace
