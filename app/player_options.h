#pragma once
// Flags of the player: `tossbrawl [--headless] [options]`.
#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct PlayerOptions {
    bool headless = false;
    std::string contentDir;
    std::string dataDir;
    std::string scene = "Level";
    uint64_t seed = 1;
    double dt = 1.0 / 60.0;
    int64_t frames = -1; // -1: not given
    double seconds = -1; // -1: not given
    std::string scriptFile;
    std::string reportFile;
    std::string stateHashFile; // a line of state hashes per frame (app/state_hash_log.h)
    std::string recordFile;    // the run's input as a script that replays it
    struct Screenshot {
        double seconds = 0;
        std::string file;
    };
    std::vector<Screenshot> screenshots;         // in the order given
    int screenWidth = 1080, screenHeight = 1920; // headless screen (and offscreen picture) size
    int windowWidth = 540, windowHeight = 1170;
    bool vsync = true;
    bool autoplay = false; // the built-in player plays
    bool devOverlay = false; // the development overlay from the start
    bool fixedStep = false;  // window: the clock advances by dt a frame (a run as headless plays it)
    bool mute = false;       // window: no sound device this run (the saved sound switch is kept)
    int levels = -1;       // with --autoplay: stop once this many levels have ended (-1: not given)
    double levelSeconds = -1; // with --levels: a level running this long without an end stops the run
                              // (-1: not given, 180)
    // The 3D scene's scale, 0.5..1 of the screen's pixels along each axis; 0: chosen by the frame
    // time (a window's default; headless runs draw at 1); -1: not given (the saved "RenderScale"
    // setting, if any, stands).
    double renderScale = -1;
    bool help = false;
};

// Declares the player's flags on `cli`, each checked as it is read (a bad value throws a
// CLI::ValidationError whose text is the whole message).
void addPlayerOptions(CLI::App& cli, PlayerOptions& out);
// A flag naming a file, folder or scene, for the player and the tools alike: an empty value is a
// mistake (an unset shell variable), never a request for the default.
void textFlag(CLI::App& cli, const std::string& name, std::string& out, const char* what);
// The rules between flags, once all are read. False with a one-line message.
bool checkPlayerOptions(const PlayerOptions& o, std::string& error);
std::string defaultContentDir(const char* argv0);
std::string defaultDataDir();
const char* playerUsage();
