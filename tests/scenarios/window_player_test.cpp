// The windowed player on a virtual display: the SDL window loop, its renderer and its screenshot,
// ended by --seconds, and a run played with real pointer input, recorded and replayed headless.
// Skipped where there is no xvfb-run (or xdotool, for the input).
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <unistd.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(WindowPlayerScenario, RunsForItsSecondsUnderAVirtualDisplayAndSavesTheWindow) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not on PATH (scripts/setup.sh installs it)";
    char tmpl[] = "/tmp/tb-window-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    fs::path shot = dir / "window.png";
    // -a: a free display number, so runs in parallel do not meet on one server.
    std::string cmd = "xvfb-run -a -s '-screen 0 720x1400x24' " + std::string(TB_TEST_PLAYER) +
                      " --window 360x780 --seconds 2 --screenshot 1.5:" + shot.string() + " --data-dir " +
                      (dir / "data").string() + " >" + (dir / "out.txt").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::string out = readText(dir / "out.txt") + readText(dir / "data" / "log.txt");
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "exit " << rc << "\n" << out;
    EXPECT_NE(out.find("window run ended"), std::string::npos) << "it ended by itself\n" << out;

    int w = 0, h = 0, channels = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(px, nullptr) << shot << ": " << stbi_failure_reason() << "\n" << out;
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 780);
    // A drawn scene, not a cleared window: many colours, and the sky at the top unlike the arena floor.
    std::set<uint32_t> colours;
    for (int i = 0; i < w * h; i += 7) {
        const unsigned char* p = px + size_t(i) * 4;
        colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    EXPECT_GT(colours.size(), 50u);
    auto at = [&](int x, int y) {
        const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    std::array<int, 3> top = at(w / 2, 4), bottom = at(w / 4, h / 2);
    int diff = 0;
    for (int c = 0; c < 3; ++c)
        diff += std::abs(top[c] - bottom[c]);
    EXPECT_GT(diff, 60) << "top " << top[0] << "," << top[1] << "," << top[2] << " bottom " << bottom[0]
                        << "," << bottom[1] << "," << bottom[2];
    stbi_image_free(px);
    fs::remove_all(dir);
}

// xdotool moves and presses the pointer in the window (real SDL events, frames as long as the
// machine makes them): a tap that starts the level, then a drag of the joystick held a while. The
// recording replays headless to the same state on every frame.
TEST(WindowPlayerScenario, ARecordedWindowRunReplaysHeadlessFrameForFrame) {
    if (!onPath("xvfb-run") || !onPath("xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not on PATH (scripts/setup.sh installs them)";
    char tmpl[] = "/tmp/tb-record-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    const fs::path rec = dir / "rec.json", windowHashes = dir / "window.txt",
                   replayHashes = dir / "replay.txt";
    std::ofstream(dir / "play.sh") << R"(#!/bin/sh
"$@" &
player=$!
w=$(xdotool search --sync --name 'Toss Brawl' | head -1)
sleep 0.8
xdotool mousemove --window "$w" 180 520 click 1
sleep 0.5
xdotool mousemove --window "$w" 180 520 mousedown 1
for y in 510 495 480 470 460; do xdotool mousemove --window "$w" 200 "$y"; sleep 0.05; done
sleep 0.8
xdotool mousemove --window "$w" 150 470
sleep 0.5
xdotool mouseup 1
wait $player
)";
    std::string cmd = "xvfb-run -a -s '-screen 0 720x1400x24' sh " + (dir / "play.sh").string() + " " +
                      TB_TEST_PLAYER + " --window 360x780 --seconds 5 --mute --data-dir " +
                      (dir / "w").string() + " --record " + rec.string() + " --state-hash " +
                      windowHashes.string() + " >" + (dir / "out.txt").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "exit " << rc << "\n" << readText(dir / "out.txt");
    const std::string script = readText(rec);
    for (const char* event : {R"("down":)", R"("move":)", R"("up":)"})
        EXPECT_NE(script.find(event), std::string::npos) << event << " recorded\n" << script.substr(0, 400);
    size_t steps = 0;
    for (size_t at = script.find(R"("dt":)"); at != std::string::npos; at = script.find(R"("dt":)", at + 1))
        ++steps;
    EXPECT_GT(steps, 10u) << "a window's frames are not of one length";

    cmd = std::string(TB_TEST_PLAYER) + " --headless --script " + rec.string() + " --data-dir " +
          (dir / "h").string() + " --state-hash " + replayHashes.string() + " >>" +
          (dir / "out.txt").string() + " 2>&1";
    rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "exit " << rc << "\n" << readText(dir / "out.txt");
    const std::string window = readText(windowHashes);
    EXPECT_GT(std::count(window.begin(), window.end(), '\n'), 60);
    if (window != readText(replayHashes)) {
        cmd = "python3 " + std::string(TB_SOURCE_DIR) + "/scripts/state_hash_diff.py " +
              windowHashes.string() + " " + replayHashes.string() + " >" + (dir / "diff.txt").string() +
              " 2>&1";
        (void)std::system(cmd.c_str());
        ADD_FAILURE() << "the replay parted from the window run: " << readText(dir / "diff.txt");
    }
    fs::remove_all(dir);
}

namespace {

// Starts a command with its output in `log`; its process id.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& log, const std::string& display = "") {
    pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::fopen(log.c_str(), "w");
        dup2(fileno(f), 1);
        dup2(fileno(f), 2);
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Waits up to `seconds` for `done`, checking every tenth of a second.
template <class F> bool within(double seconds, F done) {
    for (int i = 0; i < int(seconds * 10); ++i) {
        if (done()) return true;
        usleep(100000);
    }
    return done();
}

} // namespace

TEST(WindowPlayerScenario, AKilledDisplayEndsTheRunWithAMessageAndTheReport) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not on PATH (scripts/setup.sh installs it)";
    char tmpl[] = "/tmp/tb-window-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    fs::path data = dir / "data", report = dir / "r.json";
    // The server picks a free display and writes its number to the pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "720x1400x24", "-nolisten", "tcp"},
                       dir / "xvfb.txt");
    close(fds[1]);
    char number[16] = {};
    ASSERT_GT(read(fds[0], number, sizeof number - 1), 0) << readText(dir / "xvfb.txt");
    close(fds[0]);
    std::string display = ":" + std::string(number, std::strcspn(number, "\n"));
    pid_t player = spawn({TB_TEST_PLAYER, "--window", "360x780", "--autoplay", "--seconds", "120", "--data-dir",
                          data.string(), "--report", report.string()},
                         dir / "out.txt", display);
    // Killed once it has played a while.
    bool playing = within(120, [&] { return readText(data / "log.txt").find("window run:") != std::string::npos; });
    if (playing) sleep(2);
    kill(xvfb, SIGKILL);
    waitpid(xvfb, nullptr, 0);
    int status = 0;
    bool ended = within(60, [&] { return waitpid(player, &status, WNOHANG) == player; });
    if (!ended) {
        kill(player, SIGKILL);
        waitpid(player, &status, 0);
    }
    std::string out = readText(dir / "out.txt");
    ASSERT_TRUE(playing) << out;
    ASSERT_TRUE(ended) << "the player outlived its display\n" << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
    EXPECT_NE(out.find("tossbrawl: the display went away: run ended after "), std::string::npos) << out;
    ASSERT_TRUE(fs::exists(report)) << out;
    auto r = nlohmann::json::parse(readText(report));
    EXPECT_GT(r["frames"].get<int>(), 0);
    EXPECT_NE(readText(data / "log.txt").find("the display went away"), std::string::npos);
    EXPECT_TRUE(fs::exists(data / "store.sqlite")) << "progress kept";
    fs::remove_all(dir);
}
