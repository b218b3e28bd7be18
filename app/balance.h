#pragma once
// `tossbrawl balance`: plays a range of levels with the autoplayer on several seeds, one child
// process per attempt, and writes what came of it as balance.json and balance.png.
#include <string>
#include <vector>

struct BalanceOptions {
    int firstLevel = 1;
    int lastLevel = 0; // 0: the last shipped layout
    int seeds = 10;
    int jobs = 0; // 0: the number of cores
    std::string outDir = "balance";
    std::string contentDir; // empty: the shipped content
};

// One level's attempts, summed up. Times are simulated seconds from the level's start to its end,
// over the attempts that ended.
struct BalanceRow {
    int level = 0;
    int layout = 0; // 1-based place in the settings object's layouts; 0 when no attempt started it
    std::string layoutName;
    std::vector<std::string> mechanics; // what the layout holds, in teaching order
    int wins = 0, losses = 0, unfinished = 0;
    double meanTime = 0, p90Time = 0;
    double meanThrows = 0, meanCatches = 0;
};


// Runs the report; `self` is this executable. Returns 0, 1 when runs or outputs failed, or 2 on bad
// options or content (with a one-line message).
int runBalance(BalanceOptions options, const std::string& self);
