#pragma once
// Runs the built player as a child process and collects what it printed.
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct PlayerRun {
    int status; // exit status, -1 when it did not exit normally
    std::string out; // stdout and stderr
};

inline PlayerRun runPlayer(const std::string& args) {
    std::string cmd = std::string("'") + TB_TEST_PLAYER + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}
