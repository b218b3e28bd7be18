/*
 * Runs the player's store command as a separate process on a throwaway data directory, then checks
 * its exit status and captured output. The runs in a test share nothing but that directory, so a
 * value set by one process and read by the next has gone through the disk. The last two tests fill
 * the store first, then run the player headless and read the store back from its JSON report.
 */
#include "temp_dir.h"
#include "engine/services/sqlite_store.h"
#include "../../support/player_process.h"
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>
#include <sys/wait.h>


TEST(StoreTool, EditsAndListsSavedValues) {
    TempDir dir;
    // The leading space lets this be appended to a command, and the quotes keep the path one shell
    // argument.
    std::string dd = " --data-dir '" + dir.path + "'";
    EXPECT_EQ(runPlayer("store list" + dd).out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "store.sqlite")) << "reading creates nothing";
    EXPECT_EQ(runPlayer("store set Level int 12" + dd).status, 0);
    EXPECT_EQ(runPlayer("store set Volume float 0.1" + dd).status, 0);
    EXPECT_EQ(runPlayer("store set Name string 'two words'" + dd).status, 0);
    // A second set on an existing key replaces its value, so the list below holds one Level row,
    // with -3.
    EXPECT_EQ(runPlayer("store set Level int -3" + dd).status, 0);
    PlayerRun list = runPlayer("store list" + dd);
    EXPECT_EQ(list.status, 0);
    // Rows come out in key order, not in the order they were set: Name was saved after Volume but
    // is listed before it.
    EXPECT_EQ(list.out, "Level\tint\t-3\nName\tstring\ttwo words\nVolume\tfloat\t0.1\n");
    EXPECT_EQ(runPlayer("store get Name" + dd).out, "two words\n");
    EXPECT_EQ(runPlayer("store delete Name" + dd).status, 0);
    EXPECT_EQ(runPlayer("store get Name" + dd).status, 2);
    EXPECT_EQ(runPlayer("store clear" + dd).status, 0);
    EXPECT_EQ(runPlayer("store list" + dd).out, "");
}

TEST(StoreTool, BadInputExitsTwoWithOneLine) {
    TempDir dir;
    std::string dd = " --data-dir '" + dir.path + "'";
    // 2147483648 is one past the largest 32-bit int, and 1e39 exceeds the float maximum of about
    // 3.4e38. The doubled backslashes leave the octal escapes for the shell's printf, which emits
    // the raw bytes: 377 never occurs in UTF-8, and 300 200 is an overlong encoding.
    const std::pair<std::string, std::string> cases[] = {
        {"store set Level int 2147483648", "does not fit a 32-bit int"},
        {"store set Level int 1.5", "not a whole number"},
        {"store set Level float nan", "not a finite float"},
        {"store set Level float 1e39", "not a finite float"},
        {"store set Level bool 1", "unknown type 'bool'"},
        {"store set '' int 1", "a key cannot be empty"},
        {"store set Level int", "takes 3 argument(s)"},
        {"store get Missing", "no key 'Missing'"},
        {"store delete Missing", "no key 'Missing'"},
        {"store rename a b", "unknown command 'rename'"},
        {"store", "give a command"},
        {"store set Name string \"$(printf 'ab\\377cd')\"", "not valid UTF-8"},
        {"store set \"$(printf 'k\\300\\200')\" int 1", "a key must be valid UTF-8 text"},
    };
    for (auto& [args, message] : cases) {
        PlayerRun r = runPlayer(args + dd);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.out.find(message), std::string::npos) << args << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "store.sqlite")) << "nothing written on bad input";
    writeText(dir / "plain", "a file, not a data directory");
    // Even list, which only reads, must refuse a data directory path that names a regular file.
    for (const char* cmd : {"list", "set Level int 1", "clear"}) {
        PlayerRun r = runPlayer(std::string("store ") + cmd + " --data-dir '" + (dir / "plain") + "'");
        EXPECT_EQ(r.status, 2) << cmd;
        EXPECT_NE(r.out.find("is not a directory"), std::string::npos) << cmd << ": " << r.out;
    }
    EXPECT_EQ(readText(dir / "plain"), "a file, not a data directory");
}

TEST(StoreTool, ReportIsWrittenWhateverBytesTheStoreHolds) {
    TempDir dir;
    {
        // Written past the tool's checks, as an older build or another program could have.
        eng::SqliteKeyValueStore s;
        std::string error;
        ASSERT_EQ(s.open(dir / "store.sqlite", eng::SqliteKeyValueStore::OpenMode::Tool, error),
                  eng::SqliteKeyValueStore::OpenResult::Opened);
        // The literal is split because c and d are hex digits and would otherwise be read as part
        // of the \xff escape.
        s.setString("Name", "ab\xff" "cd");
        s.setString("bad\xc3", "x");
        ASSERT_TRUE(s.save());
    }
    TempDir out; // no output may be a file of the data directory
    std::string report = out / "r.json";
    PlayerRun run = runPlayer("--headless --frames 5 --report '" + report + "' --data-dir '" + dir.path + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    // The parser throws on invalid UTF-8, so getting past this line already shows that the
    // report's text is well formed.
    auto r = nlohmann::ordered_json::parse(readText(report));
    // The stray byte becomes U+FFFD, encoded as EF BF BD, and the text around it survives. Keys
    // get the same treatment as values.
    EXPECT_EQ(r["store"]["Name"], "ab\xef\xbf\xbd" "cd");
    EXPECT_EQ(r["store"]["bad\xef\xbf\xbd"], "x");
}

TEST(StoreTool, HeadlessReportShowsWhatTheToolSaved) {
    TempDir dir;
    std::string dd = " --data-dir '" + dir.path + "'";
    ASSERT_EQ(runPlayer("store set NumDiamonds int 250" + dd).status, 0);
    TempDir out;
    std::string report = out / "r.json";
    PlayerRun run = runPlayer("--headless --frames 5 --report '" + report + "'" + dd);
    ASSERT_EQ(run.status, 0) << run.out;
    auto r = nlohmann::ordered_json::parse(readText(report));
    // The game keeps the saved diamonds and writes its own progress next to them.
    EXPECT_EQ(r["store"]["NumDiamonds"], 250);
    EXPECT_EQ(r["store"]["SessionIdx"], 1);
    EXPECT_EQ(r["urlsOpened"].dump(), "[]");
    // Two processes used this directory, yet the count is 1: the store command does not add to it.
    EXPECT_EQ(readText(dir / "analytics/launches"), "1\n");
}
