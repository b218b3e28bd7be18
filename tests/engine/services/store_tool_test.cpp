#include "temp_dir.h"
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

struct ToolRun {
    int status;
    std::string out; // stdout and stderr
};

ToolRun tool(const std::string& args) {
    std::string cmd = std::string("'") + TB_TEST_PLAYER + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

} // namespace

TEST(StoreTool, EditsAndListsSavedValues) {
    TempDir dir;
    std::string dd = " --data-dir '" + dir.path + "'";
    EXPECT_EQ(tool("store list" + dd).out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "store.sqlite")) << "reading creates nothing";
    EXPECT_EQ(tool("store set Level int 12" + dd).status, 0);
    EXPECT_EQ(tool("store set Volume float 0.1" + dd).status, 0);
    EXPECT_EQ(tool("store set Name string 'two words'" + dd).status, 0);
    EXPECT_EQ(tool("store set Level int -3" + dd).status, 0);
    ToolRun list = tool("store list" + dd);
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "Level\tint\t-3\nName\tstring\ttwo words\nVolume\tfloat\t0.1\n");
    EXPECT_EQ(tool("store get Name" + dd).out, "two words\n");
    EXPECT_EQ(tool("store delete Name" + dd).status, 0);
    EXPECT_EQ(tool("store get Name" + dd).status, 2);
    EXPECT_EQ(tool("store clear" + dd).status, 0);
    EXPECT_EQ(tool("store list" + dd).out, "");
}

TEST(StoreTool, BadInputExitsTwoWithOneLine) {
    TempDir dir;
    std::string dd = " --data-dir '" + dir.path + "'";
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
    };
    for (auto& [args, message] : cases) {
        ToolRun r = tool(args + dd);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.out.find(message), std::string::npos) << args << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "store.sqlite")) << "nothing written on bad input";
}

TEST(StoreTool, HeadlessReportShowsWhatTheToolSaved) {
    TempDir dir;
    std::string dd = " --data-dir '" + dir.path + "'";
    ASSERT_EQ(tool("store set NumDiamonds int 250" + dd).status, 0);
    std::string report = dir / "r.json";
    ToolRun run = tool("--headless --frames 5 --report '" + report + "'" + dd);
    ASSERT_EQ(run.status, 0) << run.out;
    auto r = nlohmann::ordered_json::parse(readText(report));
    // The game keeps the saved diamonds and writes its own progress next to them.
    EXPECT_EQ(r["store"]["NumDiamonds"], 250);
    EXPECT_EQ(r["store"]["SessionIdx"], 1);
    EXPECT_EQ(r["urlsOpened"].dump(), "[]");
    EXPECT_EQ(readText(dir / "analytics/launches"), "1\n");
}
