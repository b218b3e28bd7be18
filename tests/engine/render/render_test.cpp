#include "engine/render/png_write.h"
#include "engine/render/render_system.h"
#include "render_fixture.h"
#include <gtest/gtest.h>

using namespace eng;
using namespace rendertest;

#define REQUIRE_OFFSCREEN(engine)                                                                            \
    do {                                                                                                     \
        std::string why_;                                                                                    \
        if (!startOffscreen(engine, why_)) GTEST_SKIP() << "no offscreen GL: " << why_;                      \
    } while (0)

TEST(RenderOffscreen, Scratch) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    REQUIRE_OFFSCREEN(engine);
    Pixels p = grab(engine);
    ASSERT_EQ(p.w, 360);
    writePng("/tmp/render_scratch.png", p.w, p.h, p.rgba);
}
