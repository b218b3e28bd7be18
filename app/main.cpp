// tossbrawl: the player (window or headless) and its tools.
#include "balance.h"
#include "command_line.h"
#include "content_check.h"
#include "player.h"
#include "store_tool.h"
#include <cstdio>
#include <string>
#include <vector>

// Checks against the player's default start scene and prints every problem, not only the first.
// Returns 2 on errors, the status the player itself gives for bad content.
static int runValidate(const std::string& dir) {
    std::vector<std::string> errors;
    checkContent(dir, PlayerOptions().scene, errors);
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "tossbrawl validate: %zu error(s) in %s\n", errors.size(), dir.c_str());
        return 2;
    }
    std::printf("tossbrawl validate: %s is clean\n", dir.c_str());
    return 0;
}

// Picks the tool or the player and returns its status; a command line that does not parse gives 2.
int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!parseCommandLine({argv + 1, argv + argc}, cl, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    switch (cl.command) {
    case CommandLine::Command::Validate:
        return runValidate(cl.validate.contentDir.empty() ? defaultContentDir(argv[0]) : cl.validate.contentDir);
    case CommandLine::Command::Store:
        return runStoreTool(cl.store.dataDir, cl.store.words);
    case CommandLine::Command::Balance:
#ifdef __EMSCRIPTEN__ // the balance run starts player processes and draws its chart with cairo
        std::fprintf(stderr, "tossbrawl balance: not available in a browser\n");
        return 2;
#else
        // Filled in here because runBalance hands the directory on to its children as it stands.
        if (cl.balance.contentDir.empty()) cl.balance.contentDir = defaultContentDir(argv[0]);
        // The link is resolved in the spawned child, which is still this executable until the
        // exec, so it works whatever argv[0] says.
        return runBalance(cl.balance, "/proc/self/exe");
#endif
    case CommandLine::Command::Play:
        break;
    }
    PlayerOptions& o = cl.player;
    // Help comes before any directory is worked out or content is read.
    if (o.help) {
        std::fputs(playerUsage(), stdout);
        return 0;
    }
    if (o.contentDir.empty()) o.contentDir = defaultContentDir(argv[0]);
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    return runPlayer(o);
}
