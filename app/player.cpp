#include "player.h"
#include "content_check.h"
#include "engine/core/log.h"
#include "engine/input/input_recorder.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/render/window.h"
#include "game/autoplay/autoplayer.h"
#include "game/settings/levels_report.h"
#include "state_hash_log.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

// Whether an output file can be written at `path`, found out before the run writes anything: it is
// opened for writing (and removed again when it was not there before), which also catches what
// permission bits do not tell root, such as a read-only or special file system.
static bool writableFile(const std::string& path, std::string& why) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (fs::is_directory(path, ec)) {
        why = "is a directory";
        return false;
    }
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        why = "its folder " + parent.string() + " does not exist";
        return false;
    }
    const bool existed = fs::exists(path, ec);
    {
        std::ofstream probe(path, std::ios::app);
        if (!probe) {
            why = "cannot be written";
            return false;
        }
    }
    if (!existed) fs::remove(path, ec);
    return true;
}

// Whether `path` is a file of the data directory, however it is spelt (relative, through a symbolic
// link, a hard link to one of its files): an output written there would overwrite saved progress.
static bool inDataDir(const std::string& path, const std::string& dataDir) {
    std::error_code ec;
    fs::path file = fs::weakly_canonical(fs::absolute(path, ec), ec);
    fs::path data = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
    if (ec) return false;
    auto [d, f] = std::mismatch(data.begin(), data.end(), file.begin(), file.end());
    if (d == data.end() || (std::next(d) == data.end() && d->empty())) return true;
    if (fs::exists(file, ec))
        for (const auto& e : fs::directory_iterator(data, ec))
            if (fs::equivalent(e.path(), file, ec)) return true;
    return false;
}

// Saved: the scene's pixels of the automatic scale's step at the end of the last window run,
// where the next one starts.
constexpr const char* kAutoScenePixels = "AutoScenePixels";

static std::string isoNow() {
    std::time_t t = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    return buf;
}

// How a window run kept its frame budget: the median, 95th percentile and longest frame's work
// (game, drawing and presenting, before the loop waits), and how many frames took over 1/60 s.
// Around each scene load (level change, restart): the work of the frames from 3 before the one
// that loaded to 8 after it.
static void writeLevelChanges(Json& out, const std::vector<float>& ms, const std::vector<size_t>& loadFrames) {
    Json changes = Json::array();
    for (size_t f : loadFrames) {
        Json around = Json::array();
        for (size_t i = f >= 3 ? f - 3 : 0; i < std::min(ms.size(), f + 9); ++i)
            around.push_back(std::round(ms[i] * 100) / 100);
        changes.push_back({{"frame", f}, {"frameWorkMs", around}});
    }
    out["levelChanges"] = changes;
}

// A window frame's budget: 60 frames a second.
constexpr float kFrameBudgetMs = 1000.0f / 60.0f;

// Each frame over budget by itself, with the scene's scale it was drawn at: which frames go over
// (the first, a level's start, a step the automatic scale tried) is what a median cannot say.
static void writeSlowFrames(Json& out, const std::vector<float>& ms, const std::vector<float>& scales) {
    Json slow = Json::array();
    for (size_t i = 0; i < ms.size(); ++i)
        if (ms[i] > kFrameBudgetMs)
            slow.push_back({{"frame", i}, {"ms", std::round(ms[i] * 100) / 100}, {"scale", scales[i]}});
    out["slowFrames"] = slow;
}

// Each change of the scene's scale, from the first frame.
static void writeSceneScales(Json& out, const std::vector<float>& scales) {
    Json changes = Json::array();
    for (size_t i = 0; i < scales.size(); ++i)
        if (i == 0 || scales[i] != scales[i - 1]) changes.push_back({{"frame", i}, {"scale", scales[i]}});
    out["sceneScales"] = changes;
}

static void writeFrameWork(Json& out, std::vector<float> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) { return std::round(ms[size_t(q * double(ms.size() - 1))] * 100) / 100; };
    out["frameWorkMs"] = {{"median", at(0.5)}, {"p95", at(0.95)}, {"max", at(1.0)}};
    out["framesOverBudget"] = ms.end() - std::upper_bound(ms.begin(), ms.end(), kFrameBudgetMs);
}

// Requests every screenshot due by `time` (the time the coming frame will have) once.
static void requestDueScreenshots(const PlayerOptions& o, std::vector<bool>& requested, double time,
                                  eng::Engine& engine) {
    for (size_t i = 0; i < o.screenshots.size(); ++i)
        if (!requested[i] && o.screenshots[i].seconds <= time + 1e-9) {
            requested[i] = true;
            std::error_code ec;
            fs::path parent = fs::path(o.screenshots[i].file).parent_path();
            if (!parent.empty()) fs::create_directories(parent, ec);
            engine.renderer.requestScreenshot(o.screenshots[i].file);
        }
}

namespace {

eng::EngineConfig engineConfig(const PlayerOptions& o) {
    eng::EngineConfig cfg;
    cfg.contentDir = o.contentDir;
    cfg.dataDir = o.dataDir;
    cfg.seed = o.seed;
    cfg.headless = o.headless;
    return cfg;
}

// One run of the player, in its steps: check the input, open the window and the outputs, run the
// frames, report. A step that fails returns the exit status; 0 goes on.
class PlayerRun {
public:
    explicit PlayerRun(const PlayerOptions& o) : o(o), engine(engineConfig(o)) {
        engine.devOverlay.visible = o.devOverlay;
    }

    int check();
    int open();
    // The frames, then the report; returns its status.
    int loop() { return o.headless ? loopHeadless() : loopWindow(); }

private:
    bool levelsDone() const { return o.levels > 0 && tb::Autoplayer::levelsEnded() >= o.levels; }
    bool levelStuck() const;
    int loopHeadless();
    int loopWindow();
    // The screenshots asked for, the report and the state hash log; a run whose display went away
    // writes the same, touching neither the window nor GL.
    int report(bool displayLost = false);

    const PlayerOptions& o;
    eng::Engine engine;
    eng::InputScript script;
    double levelSeconds = 0;
    int64_t frames = 0;
    std::unique_ptr<eng::Window> window;
    std::chrono::steady_clock::time_point wallStart;
    std::vector<bool> requested;
    std::vector<float> frameWorkMs; // window runs: each frame's work before the loop waits, in ms
    std::vector<size_t> loadFrames; // window runs: the frames (indices into frameWorkMs) that loaded a scene
    std::vector<float> frameScales; // window runs: each frame's scene scale
    int64_t ran = 0;
    tb::Autoplayer autoplayer;
    StateHashLog stateHashes;
    eng::InputRecorder recorder;
};

// Everything that can be wrong with the input is checked before the data directory is touched:
// all of the content, not only the start scene's part, so no broken file turns up mid-run.
int PlayerRun::check() {
    std::vector<std::string> errors;
    if (!checkContent(o.contentDir, o.scene, errors) || !engine.loadContent(errors)) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "tossbrawl: content: %s\n", e.c_str());
        return 2;
    }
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
    // With --levels alone the run ends with the levels; the time limit only stops a stuck one.
    levelSeconds = o.levelSeconds > 0 ? o.levelSeconds : 180.0;
    const double defaultSeconds = o.levels > 0 ? levelSeconds * o.levels : 10.0;
    frames = o.frames >= 0 ? o.frames
                           : int64_t(std::llround((o.seconds >= 0 ? o.seconds : defaultSeconds) / o.dt));
    // A recording ends where the recorded run did, unless told to stop sooner.
    if (const int64_t end = int64_t(script.endFrame()); end > 0)
        frames = o.frames >= 0 || o.seconds >= 0 ? std::min(frames, end) : end;
    double runSeconds = o.headless ? double(frames) * o.dt : o.seconds; // negative: until closed
    if (runSeconds >= 0)
        for (const auto& shot : o.screenshots)
            if (shot.seconds > runSeconds + 1e-9) {
                std::fprintf(stderr, "tossbrawl: --screenshot %g:%s is after the end of the run (%g s)\n",
                             shot.seconds, shot.file.c_str(), runSeconds);
                return 2;
            }

    std::vector<std::pair<const char*, std::string>> outputs = {
        {"--report", o.reportFile}, {"--state-hash", o.stateHashFile}, {"--record", o.recordFile}};
    for (const auto& shot : o.screenshots) outputs.emplace_back("--screenshot", shot.file);
    for (const auto& [flag, file] : outputs)
        if (!file.empty() && inDataDir(file, o.dataDir)) {
            std::fprintf(stderr, "tossbrawl: %s %s: is a file of the data directory %s (saved progress lives there)\n",
                         flag, file.c_str(), o.dataDir.c_str());
            return 2;
        }
    for (const auto& [flag, file] : {std::pair{"--report", &o.reportFile},
                                     {"--state-hash", &o.stateHashFile},
                                     {"--record", &o.recordFile}})
        if (std::string why; !file->empty() && !writableFile(*file, why)) {
            std::fprintf(stderr, "tossbrawl: %s %s: %s\n", flag, file->c_str(), why.c_str());
            return 2;
        }
    return 0;
}

// The window (unless headless), the data directory and its log, the services and the state hash log.
int PlayerRun::open() {
    if (!o.headless) {
        eng::WindowConfig wc;
        wc.width = o.windowWidth;
        wc.height = o.windowHeight;
        wc.vsync = o.vsync;
        std::string why;
        window = eng::Window::open(wc, why);
        if (window && !engine.renderer.attachSurface(window.get(), why)) window.reset();
        if (!window) {
            std::fprintf(stderr, "tossbrawl: %s (use --headless on a machine without a display)\n",
                         why.c_str());
            return 1;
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
    // The 3D scene's scale: the flag, else the saved setting, else automatic (which a headless run,
    // never measured, keeps at the full scale).
    double renderScale = o.renderScale;
    if (renderScale < 0) {
        const float saved = engine.services.store().getFloat("RenderScale", 0);
        renderScale = saved >= eng::RenderScale::kMinScale && saved <= 1 ? saved : 0;
    }
    if (renderScale > 0) engine.renderer.scale().fix(eng::RenderScale::fixedQuality(float(renderScale)));
    wallStart = std::chrono::steady_clock::now();
    requested.assign(o.screenshots.size(), false);
    if (o.autoplay) engine.addReportSection("autoplay", [this](Json& out) { autoplayer.writeReport(out); });
    if (!o.stateHashFile.empty() && !stateHashes.open(o.stateHashFile)) {
        std::fprintf(stderr, "tossbrawl: --state-hash %s: cannot be written\n", o.stateHashFile.c_str());
        return 2;
    }
    if (!o.recordFile.empty() && !recorder.open(o.recordFile)) {
        std::fprintf(stderr, "tossbrawl: --record %s: cannot be written\n", o.recordFile.c_str());
        return 2;
    }
    return 0;
}

// A level that runs out the level limit is stuck: the run stops there rather than spend the time
// of all the levels still to come on it.
bool PlayerRun::levelStuck() const {
    const auto& levels = tb::LevelsReport::entries();
    if (o.levels <= 0 || levels.empty() || levels.back().end ||
        engine.time.realtimeSinceStartup - levels.back().start < levelSeconds)
        return false;
    const tb::LevelsReport::Entry& l = levels.back();
    // In the log too; stderr gets it once, from the line below.
    eng::log::info("level %d (layout %d) ran %g s without an end: run stopped", l.level, l.layout,
                   levelSeconds);
    std::fprintf(stderr, "tossbrawl: level %d (layout %d) ran %g s without an end: run stopped\n", l.level,
                 l.layout, levelSeconds);
    return true;
}

int PlayerRun::loopHeadless() {
    eng::log::info("headless run: scene %s, seed %llu, dt %g", o.scene.c_str(),
                   static_cast<unsigned long long>(o.seed), o.dt);
    engine.input.setScreen(o.screenWidth, o.screenHeight, 420);
    script.applyStartScreen(engine.input);
    recorder.recordStart(engine.input);
    engine.scenes.loadSceneNow(o.scene);
    for (; ran < frames && !engine.quitRequested() && !levelsDone() && !levelStuck(); ++ran) {
        // The script and the screenshots see the time the coming frame will have.
        const double dt = script.stepFor(engine.time.frameCount + 1, o.dt);
        double nextTime = engine.time.realtimeSinceStartup + dt;
        if (o.autoplay)
            autoplayer.act(engine);
        else
            script.apply(nextTime, engine.time.frameCount + 1, engine.input,
                         [this](const std::string& name, eng::Vec2& centre) {
                             return engine.ui.locate(name, centre);
                         });
        requestDueScreenshots(o, requested, nextTime, engine);
        recorder.record(engine.time.frameCount + 1, dt, engine.input);
        engine.frame(dt);
        stateHashes.record(engine);
    }
    eng::log::info("headless run ended after %lld frames", static_cast<long long>(ran));
    return report();
}

// A window run in a browser ends inside the page's frame callback, so the report is made from
// the loop's end callback.
int PlayerRun::loopWindow() {
    eng::log::info("window run: scene %s, seed %llu", o.scene.c_str(),
                   static_cast<unsigned long long>(o.seed));
    eng::Window::onDisplayLost([this] {
        // In the log too; stderr gets it once, from the line below.
        eng::log::info("window run: the display went away after %lld frames", static_cast<long long>(ran));
        std::fprintf(stderr, "tossbrawl: the display went away: run ended after %lld frames, progress kept\n",
                     static_cast<long long>(ran));
        report(true);
    });
    window->pumpEvents(engine.input); // the screen size before the scene wakes up
    recorder.recordStart(engine.input);
    if (!o.mute) engine.audio.openOutput();
    // The automatic scale starts at the step that fits the screen's size, or that the last window
    // run on this machine proved (its scene's pixels).
    const eng::Screen& screen = engine.input.screen();
    const double screenPixels = double(screen.width) * double(screen.height);
    eng::KeyValueStore& store = engine.services.store();
    if (engine.renderer.scale().automatic())
        engine.renderer.scale().startFor(screenPixels, store.getInt(kAutoScenePixels, 0));
    engine.scenes.loadSceneNow(o.scene);
    engine.renderer.warmUp();
    using Clock = std::chrono::steady_clock;
    const auto frameBudget = std::chrono::duration<double>(1.0 / 60.0);
    auto last = Clock::now();
    // --seconds ends a window run too, on the real clock (scripted checks under a virtual display).
    auto timeUp = [&] { return o.seconds >= 0 && engine.time.realtimeSinceStartup >= o.seconds; };
    int status = 0;
    eng::Window::run(
        [&] {
            if (engine.quitRequested() || timeUp() || levelsDone() || levelStuck() ||
                !window->pumpEvents(engine.input))
                return false;
            auto now = Clock::now();
            // --fixed-step: the clock advances by --dt a frame, so the run is the headless one's.
            double dt = o.fixedStep ? o.dt : std::chrono::duration<double>(now - last).count();
            last = now;
            if (o.autoplay) autoplayer.act(engine);
            requestDueScreenshots(o, requested, engine.time.realtimeSinceStartup + dt, engine);
            recorder.record(engine.time.frameCount + 1, dt, engine.input);
            const int loads = engine.scenes.loadCount();
            engine.frame(dt);
            stateHashes.record(engine);
            ++ran;
            if (engine.scenes.loadCount() != loads) loadFrames.push_back(frameWorkMs.size());
            frameScales.push_back(engine.renderer.stats().quality.scale);
            // Without vertical sync the loop paces itself to 60 frames per second.
            frameWorkMs.push_back(
                float(std::chrono::duration<double, std::milli>(Clock::now() - now).count()));
            if (!window->vsync()) std::this_thread::sleep_until(now + frameBudget);
            return true;
        },
        [&] {
            eng::log::info("window run ended after %lld frames", static_cast<long long>(ran));
            if (const double pixels = engine.renderer.scale().provenPixels(screenPixels); pixels > 0) {
                store.setInt(kAutoScenePixels, int32_t(std::min(pixels, 1e9)));
                store.save();
            }
            status = report();
        });
    return status;
}

// 1 when one of the outputs is missing.
int PlayerRun::report(bool displayLost) {
    double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    int status = 0;
    const auto& written = engine.renderer.screenshotsWritten();
    for (size_t i = 0; i < o.screenshots.size(); ++i)
        if (std::find(written.begin(), written.end(), o.screenshots[i].file) == written.end()) {
            std::fprintf(stderr, "tossbrawl: screenshot %s was not written (see %s/log.txt)\n",
                         o.screenshots[i].file.c_str(), o.dataDir.c_str());
            status = 1;
        }

    if (!o.reportFile.empty()) {
        Json r;
        r["frames"] = ran;
        // A fixed step's run lasts its frames times the step; a recording's, the sum of its steps.
        r["seconds"] =
            o.headless && !script.hasSteps() ? double(ran) * o.dt : engine.time.realtimeSinceStartup;
        r["scene"] = engine.scenes.activeSceneName();
        r["seed"] = o.seed;
        r["warnings"] = eng::log::warnings();
        r["errors"] = eng::log::errors();
        for (auto& [name, write] : engine.reportSections())
            write(r[name]);
        r["screenshots"] = written;
        if (stateHashes.isOpen()) r["stateHash"] = stateHashes.sequenceHash();
        // Wall-clock fields are the only ones that differ between identical runs.
        r["wall"] = {{"startedAt", isoNow()}, {"elapsedSeconds", wallSeconds}};
        std::ofstream out(o.reportFile);
        if (!frameWorkMs.empty()) {
            writeFrameWork(r["wall"], frameWorkMs);
            writeLevelChanges(r["wall"], frameWorkMs, loadFrames);
            writeSlowFrames(r["wall"], frameWorkMs, frameScales);
            writeSceneScales(r["wall"], frameScales);
        }
        // Saved text from an older build or another tool may hold bytes that are not UTF-8: they are
        // written as U+FFFD rather than costing the whole report.
        out << r.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        if (!out) {
            std::fprintf(stderr, "tossbrawl: report %s: cannot be written\n", o.reportFile.c_str());
            status = 1;
        }
    }
    if (recorder.isOpen() && !recorder.close(engine.time.frameCount)) {
        std::fprintf(stderr, "tossbrawl: --record %s: cannot be written\n", o.recordFile.c_str());
        status = 1;
    }
    if (stateHashes.isOpen() && !stateHashes.close()) {
        std::fprintf(stderr, "tossbrawl: --state-hash %s: cannot be written\n", o.stateHashFile.c_str());
        status = 1;
    }
    if (!displayLost) engine.renderer.detachSurface();
    eng::log::closeFile();
    return status;
}

} // namespace

int runPlayer(const PlayerOptions& o) {
    eng::log::setQuiet(true);
    PlayerRun run(o);
    if (int status = run.check()) return status;
    if (int status = run.open()) return status;
    return run.loop();
}
