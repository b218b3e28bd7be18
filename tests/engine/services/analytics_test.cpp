/*
 * Checks the event and progression analytics, first on their own with a clock set by hand, then
 * through an Engine. A report is numbered and stamped when it is made, waits in memory, and
 * becomes one line of JSON when flushed, so the tests change the clock or the build between
 * reports and then read the lines back. With a data directory the Engine writes files and counts
 * its launches there; without one it uses recording services that keep everything in memory. The
 * Engine tests reach the services through global accessors, so an Engine has to be alive at that
 * point.
 */
#include "engine/loop/engine.h"
#include "engine/services/fakes.h"
#include "engine/services/local_analytics.h"
#include "temp_dir.h"
#include <gtest/gtest.h>

using namespace eng;
using Json = nlohmann::ordered_json;

// Parses each line by itself, and a blank or half-written line throws, which fails the test. Json
// is the ordered kind: the default one sorts keys and would hide the order in the file.
static std::vector<Json> readLines(const std::string& path) {
    std::vector<Json> out;
    std::istringstream in(readText(path));
    for (std::string line; std::getline(in, line);)
        out.push_back(Json::parse(line));
    return out;
}

TEST(LocalAnalytics, EventsWaitForAFlushAndKeepParameterOrderAndTypes) {
    TempDir dir;
    AnalyticsContext ctx;
    double now = 12.5;
    // Captures by reference, so assigning to `now` moves the time for the reports that follow.
    ctx.now = [&] { return now; };
    ctx.launch = 3;
    ctx.build = "8.8.2";
    LocalEventAnalytics events(dir / "events.ndjson", ctx);
    // Names chosen so that alphabetical order would differ from the order added.
    events.reportEvent("level_finish", EventParams()
                                           .add("level_number", 2)
                                           .add("result", "win")
                                           .add("level_name", "level_2")
                                           .add("time", -2147483647 - 1)
                                           .add("continue", "7")
                                           .add("a", 0));
    // Moved before the flush: the first line must still say 12.5, the time of its report and not
    // of its writing.
    now = 13;
    events.reportEvent("rate_us", EventParams().add("show_reason", "new_player").add("rate_result", 5));
    EXPECT_FALSE(std::filesystem::exists(dir / "events.ndjson"));
    events.flush();
    // Reported after the flush, so it is missing from the two lines read below and is the one
    // still pending at the end.
    events.reportEvent("after", EventParams());

    auto lines = readLines(dir / "events.ndjson");
    ASSERT_EQ(lines.size(), 2u);
    const Json& first = lines[0];
    std::vector<std::string> keys;
    for (auto& [k, v] : first.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"seq", "launch", "time", "wall", "build", "event", "params"}));
    EXPECT_EQ(first["seq"], 1);
    EXPECT_EQ(first["launch"], 3);
    EXPECT_EQ(first["time"], 12.5);
    EXPECT_EQ(first["build"], "8.8.2");
    EXPECT_EQ(first["event"], "level_finish");
    // Comparing the text checks order and types at once: sorted keys would start with "a", and "7"
    // would lose its quotes if it were stored as a number.
    EXPECT_EQ(
        first["params"].dump(),
        R"({"level_number":2,"result":"win","level_name":"level_2","time":-2147483648,"continue":"7","a":0})");
    EXPECT_TRUE(first["params"]["level_number"].is_number_integer());
    EXPECT_TRUE(first["params"]["continue"].is_string());
    // The real time differs on each run, so only its length is checked: 24 characters.
    EXPECT_EQ(first["wall"].get<std::string>().size(), std::string("2024-01-01T00:00:00.000Z").size());
    EXPECT_EQ(lines[1]["seq"], 2);
    EXPECT_EQ(lines[1]["time"], 13.0);
    EXPECT_EQ(events.pendingCount(), 1u);
}

TEST(LocalAnalytics, ProgressionLinesAndPeriodicFlush) {
    TempDir dir;
    AnalyticsContext ctx;
    // The clock stands still at 0, so only the number given to deliver can bring on the periodic
    // flush: 19.9 is too early, 20 writes.
    ctx.now = [] { return 0.0; };
    LocalProgressionAnalytics p(dir / "progression.ndjson", ctx);
    p.initialize();
    p.configureBuild("8.8.1");
    p.progressionEvent(ProgressionStatus::Start, "LEVEL7");
    p.progressionEvent(ProgressionStatus::Fail, "LEVEL7");
    p.designEvent("shop_background");
    p.deliver(19.9);
    EXPECT_FALSE(std::filesystem::exists(dir / "progression.ndjson"));
    p.deliver(20);
    auto lines = readLines(dir / "progression.ndjson");
    // One line each for initialize, the two progressions and the design event; configureBuild
    // writes none, it only changes the build of later lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["type"], "initialize");
    EXPECT_EQ(lines[0]["build"], "") << "the build version was set after initialise";
    EXPECT_EQ(lines[1]["build"], "8.8.1");
    EXPECT_EQ(lines[1]["type"], "progression");
    EXPECT_EQ(lines[1]["status"], "start");
    EXPECT_EQ(lines[1]["level"], "LEVEL7");
    EXPECT_EQ(lines[2]["status"], "fail");
    EXPECT_EQ(lines[3]["type"], "design");
    EXPECT_EQ(lines[3]["event"], "shop_background");
}

TEST(LocalAnalytics, ALaunchCountAtTheTopOfIntStaysThere) {
    TempDir dir;
    EngineConfig cfg;
    cfg.dataDir = dir.path;
    std::filesystem::create_directories(dir / "analytics");
    // Stands for a previous launch's count, so it must be in place before the services open. One
    // more would overflow int, so the count and the file both stay as they are.
    writeText(dir / "analytics/launches", "2147483647\n");
    Engine engine(cfg);
    engine.services.open();
    EXPECT_EQ(engine.services.launchIndex(), 2147483647);
    EXPECT_EQ(readText(dir / "analytics/launches"), "2147483647\n");
}

TEST(LocalAnalytics, EngineCountsLaunchesAndFlushesAtCleanExit) {
    TempDir dir;
    EngineConfig cfg;
    cfg.dataDir = dir.path;
    // The Engine lives for one pass of the loop, so the first is destroyed, and its waiting lines
    // written, before the second opens the same directory. Nothing here calls flush.
    for (int launch = 1; launch <= 2; ++launch) {
        Engine engine(cfg);
        engine.services.open();
        EXPECT_EQ(engine.services.launchIndex(), launch);
        // Brings the clock to 0.5, the time expected on the event lines below.
        engine.frame(0.5);
        progressionAnalytics().configureBuild("8.8.1");
        progressionAnalytics().progressionEvent(ProgressionStatus::Complete,
                                                "LEVEL" + std::to_string(launch));
        eventAnalytics().reportEvent("video_ads_watch",
                                     EventParams().add("ad_type", "banner").add("connection", 1));
    }
    auto events = readLines(dir / "analytics/events.ndjson");
    auto progression = readLines(dir / "analytics/progression.ndjson");
    // Two lines, one from each launch: the second launch appends to the file and does not replace
    // it.
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(progression.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i]["launch"], i + 1);
        EXPECT_EQ(events[i]["seq"], 1) << "numbered within its launch";
        EXPECT_EQ(events[i]["build"], "8.8.1") << "the progression service's build version";
        EXPECT_EQ(events[i]["time"], 0.5);
        EXPECT_EQ(progression[i]["level"], "LEVEL" + std::to_string(i + 1));
    }
}

TEST(RecordingAnalytics, IsWhatEnginesWithoutDataDirUse) {
    Engine engine(EngineConfig{});
    eventAnalytics().reportEvent("level_start", EventParams().add("level_number", 1));
    // A cast to a reference throws when the type is another, so a wrong kind of service fails the
    // test here.
    auto& rec = dynamic_cast<RecordingEventAnalytics&>(eventAnalytics());
    EXPECT_TRUE(rec.flushed().empty());
    eventAnalytics().flush();
    ASSERT_EQ(rec.flushed().size(), 1u);
    EXPECT_EQ(rec.flushed()[0], (EventRecord{"level_start", EventParams().add("level_number", 1)}));
    progressionAnalytics().configureBuild("8.8.1");
    progressionAnalytics().designEvent("shop_skin");
    auto& prog = dynamic_cast<RecordingProgressionAnalytics&>(progressionAnalytics());
    // Progression records appear without a flush, unlike events. A design record has no status of
    // its own and carries Start.
    EXPECT_EQ(prog.records,
              (std::vector<ProgressionRecord>{{"design", ProgressionStatus::Start, "shop_skin", "8.8.1"}}));
}
