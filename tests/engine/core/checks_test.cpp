// A broken invariant in a running game (as release builds run): the call does nothing, and the
// first failure of each place logs an error that names the fix.
#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {

// Member order matters here: the engine is built first, then checks are switched to non-stopping,
// then the constructor body clears the log, so the tests count only their own errors.
struct ReleaseChecks : ::testing::Test {
    Engine engine{EngineConfig{}};
    // Keeps the value the call hands back, which the destructor puts in place again so that later
    // tests run with the earlier setting.
    bool stopped = detail::setChecksStop(false);
    ReleaseChecks() { log::resetCounters(); }
    ~ReleaseChecks() override {
        detail::setChecksStop(stopped);
        log::resetCounters();
    }
    static bool logged(const std::string& fix) {
        for (const std::string& e : log::errors())
            if (e.find("check failed") != std::string::npos && e.find(fix) != std::string::npos) return true;
        return false;
    }
};

} // namespace

TEST_F(ReleaseChecks, ABrokenCallDoesNothingAndLogsItsFixOncePerPlace) {
    SceneObject* o = SceneObject::create("o");
    o->setLayer(3);
    // 40 lies outside 0..31, so the layer stays at 3 from the call before.
    o->setLayer(40);
    EXPECT_EQ(o->layer(), 3);
    EXPECT_TRUE(logged("layers are 0..31"));
    o->setLayer(-1);
    EXPECT_EQ(o->layer(), 3);
    EXPECT_EQ(log::errors().size(), 1u) << "the same place logs once";

    SceneObject* child = SceneObject::create("child");
    child->transform().setParent(&o->transform(), false);
    // The child already hangs under o, so this would close a loop; both parent links must stay as
    // they were.
    o->transform().setParent(&child->transform(), false);
    EXPECT_EQ(o->transform().parent(), nullptr);
    EXPECT_EQ(child->transform().parent(), &o->transform());
    EXPECT_TRUE(logged("cannot be parented under its own descendant"));

    EXPECT_EQ(instantiate(nullptr), nullptr);
    EXPECT_TRUE(logged("check the template reference first"));
    // One line each for the layer, the parenting and the null template; the call with -1 added
    // none.
    EXPECT_EQ(log::errors().size(), 3u);
}
