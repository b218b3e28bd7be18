#pragma once
// The levels of a run as the headless report shows them: level number, layout index, how each
// ended and when (simulated seconds since start-up), and the current level.
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace tb {

struct LevelsReport {
    struct Entry {
        int level = 0;
        int layout = 0;
        std::string result; // "win", "lose", "skip", "restart"; empty while the level runs
        double start = 0;
        std::optional<double> end;
        int throws = 0;
        int catches = 0; // throwables the hero took out of the air
    };

    // Adds the report's "levels" and "currentLevel" sections to this engine.
    static void attach(eng::Engine& engine);
    // A level's scene was set up; a level still open closes as "restart".
    static void levelBegan(int level, int layout);
    // The running level ended; later results for the same level are ignored.
    static void levelEnded(const char* result);
    // The hero threw, or caught a throwable in flight, in the running level.
    static void heroThrew();
    static void heroCaught();
    static const std::vector<Entry>& entries();
};

} // namespace tb
