#include "player.h"
#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

static bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

static std::string isoNow() {
    std::time_t t = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    return buf;
}

int runPlayer(const PlayerOptions& o) {
    if (!o.headless) {
        // The desktop window comes with the renderer; until then the game runs headless.
        std::fprintf(stderr, "tossbrawl: no window backend in this build; running headless\n");
    }
    eng::log::setQuiet(true);

    eng::EngineConfig cfg;
    cfg.contentDir = o.contentDir;
    cfg.dataDir = o.dataDir;
    cfg.seed = o.seed;
    cfg.headless = true;
    eng::Engine engine(cfg);

    // Everything that can be wrong with the input is checked before the data directory is touched.
    std::vector<std::string> errors;
    if (!engine.loadContent(errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "tossbrawl: content: %s\n", e.c_str());
        return 2;
    }
    {
        std::vector<eng::SceneObject*> roots;
        if (!engine.content.buildScene(o.scene, roots, errors)) {
            for (const std::string& e : errors) std::fprintf(stderr, "tossbrawl: content: %s\n", e.c_str());
            return 2;
        }
        for (eng::SceneObject* r : roots) delete r; // a dry build; the real load runs the lifecycle
    }
    eng::InputScript script;
    if (!o.scriptFile.empty()) {
        std::string text, why;
        if (!readFile(o.scriptFile, text)) {
            std::fprintf(stderr, "tossbrawl: script %s: cannot be read\n", o.scriptFile.c_str());
            return 2;
        }
        if (!script.parse(text, why)) {
            std::fprintf(stderr, "tossbrawl: script %s: %s\n", o.scriptFile.c_str(), why.c_str());
            return 2;
        }
    }

    std::error_code ec;
    fs::create_directories(o.dataDir, ec);
    if (ec || !eng::log::openFile(o.dataDir + "/log.txt")) {
        std::fprintf(stderr, "tossbrawl: data directory %s: cannot be written\n", o.dataDir.c_str());
        return 2;
    }
    eng::log::resetCounters();
    engine.services.open();
    auto wallStart = std::chrono::steady_clock::now();
    eng::log::info("headless run: scene %s, seed %llu, dt %g", o.scene.c_str(),
                   static_cast<unsigned long long>(o.seed), o.dt);

    engine.input.setScreen(1080, 1920, 420);
    engine.scenes.loadSceneNow(o.scene);

    int64_t frames = o.frames >= 0 ? o.frames
                                   : int64_t(std::llround((o.seconds >= 0 ? o.seconds : 10.0) / o.dt));
    int64_t ran = 0;
    for (; ran < frames && !engine.quitRequested(); ++ran) {
        // The script sees the time the coming frame will have.
        double nextTime = engine.time.realtimeSinceStartup + o.dt;
        script.apply(nextTime, engine.time.frameCount + 1, engine.input,
                     [&engine](const std::string& name, eng::Vec2& centre) { return engine.ui.locate(name, centre); });
        engine.frame(o.dt);
    }
    double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    eng::log::info("headless run ended after %lld frames", static_cast<long long>(ran));

    if (!o.reportFile.empty()) {
        Json r;
        r["frames"] = ran;
        r["seconds"] = double(ran) * o.dt;
        r["scene"] = engine.scenes.activeSceneName();
        r["seed"] = o.seed;
        r["warnings"] = eng::log::warnings();
        r["errors"] = eng::log::errors();
        for (auto& [name, write] : engine.reportSections()) write(r[name]);
        // Wall-clock fields are the only ones that differ between identical runs.
        r["wall"] = {{"startedAt", isoNow()}, {"elapsedSeconds", wallSeconds}};
        std::ofstream out(o.reportFile);
        out << r.dump(2) << "\n";
        if (!out) {
            std::fprintf(stderr, "tossbrawl: report %s: cannot be written\n", o.reportFile.c_str());
            return 1;
        }
    }
    eng::log::closeFile();
    return 0;
}
