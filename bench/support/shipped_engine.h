#pragma once
// The engine on the shipped content, booted as the game boots it, for the benchmarks that play it.
#include "engine/loop/engine.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

struct ShippedEngine {
    eng::Engine engine{config()};
    std::string error; // why the content or the scene did not load; empty when they did

    // Loads the content, and `scene` at once when one is named.
    explicit ShippedEngine(const char* scene = nullptr) {
        std::vector<std::string> errors;
        if (!engine.loadContent(errors))
            error = "content does not load" + (errors.empty() ? std::string() : ": " + errors.front());
        else if (scene && !engine.scenes.loadSceneNow(scene))
            error = std::string("scene ") + scene + " does not load";
    }
    // False, with the benchmark skipped for the reason, when the boot failed.
    bool ready(benchmark::State& state) const {
        if (!error.empty()) state.SkipWithError(error.c_str());
        return error.empty();
    }

  private:
    static eng::EngineConfig config() {
        eng::EngineConfig c;
        c.contentDir = TB_CONTENT_DIR;
        return c;
    }
};
