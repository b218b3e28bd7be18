/*
 * Logs one warning and one error with silence off and then on, and compares the kept lines and the
 * captured stderr each time.
 */
#include "engine/core/log.h"
#include <gtest/gtest.h>

// A silent log still keeps every warning and error (tests and reports read them) but echoes nothing.
TEST(Log, SilentKeepsLinesButWritesNothingToStderr) {
    struct Case {
        bool silent;
        bool echoed;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        // Cleared in each round, as the checks below expect exactly one warning and one error.
        eng::log::resetCounters();
        eng::log::setSilent(c.silent);
        testing::internal::CaptureStderr();
        eng::log::warning("w %d", 1);
        eng::log::error("e %d", 2);
        const std::string err = testing::internal::GetCapturedStderr();
        eng::log::setSilent(false);
        EXPECT_EQ(eng::log::warnings(), std::vector<std::string>{"w 1"});
        EXPECT_EQ(eng::log::errors(), std::vector<std::string>{"e 2"});
        // Comparing with the expected flag tests both directions: the line is there when echoed
        // and absent when silent.
        EXPECT_EQ(err.find("warning: w 1") != std::string::npos, c.echoed) << err;
        EXPECT_EQ(err.find("error: e 2") != std::string::npos, c.echoed) << err;
    }
    eng::log::resetCounters();
}
