// tossbrawl: the player (window or headless) and its tools.
#include "engine/content/content.h"
#include "engine/services/service_settings.h"
#include "player.h"
#include "store_tool.h"
#include <cstdio>
#include <string>
#include <vector>

static int runValidate(const std::vector<std::string>& args, const char* argv0) {
    std::string dir = defaultContentDir(argv0);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--content" && i + 1 < args.size()) {
            dir = args[++i];
        } else {
            std::fprintf(stderr, "tossbrawl validate: unknown option '%s' (usage: tossbrawl validate [--content DIR])\n",
                         args[i].c_str());
            return 2;
        }
    }
    eng::Content content(dir);
    std::vector<std::string> errors;
    content.validateAll(errors);
    eng::ServiceSettings settings;
    settings.applyFile(dir + "/services.json", "services.json", errors);
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "tossbrawl validate: %zu error(s) in %s\n", errors.size(), dir.c_str());
        return 2;
    }
    std::printf("tossbrawl validate: %s is clean\n", dir.c_str());
    return 0;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "validate") return runValidate({args.begin() + 1, args.end()}, argv[0]);
    if (!args.empty() && args[0] == "store") return runStoreTool({args.begin() + 1, args.end()});

    PlayerOptions o;
    std::string error;
    if (!parsePlayerOptions(args, o, error)) {
        std::fprintf(stderr, "tossbrawl: %s\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(playerUsage(), stdout);
        return 0;
    }
    if (o.contentDir.empty()) o.contentDir = defaultContentDir(argv[0]);
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    return runPlayer(o);
}
