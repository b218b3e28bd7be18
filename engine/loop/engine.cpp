#include "engine/loop/engine.h"
#include <chrono>
#include "engine/core/log.h"

namespace eng {

static Engine* s_engine = nullptr;

Engine::Engine(EngineConfig cfg)
    : config(std::move(cfg)), random(config.seed),
      services({config.contentDir, config.dataDir, config.seed, config.headless}, time, input.screen()),
      content(config.contentDir) {
    ENG_ASSERT(!s_engine, "one Engine at a time: destroy the old one first");
    s_engine = this;
    // What components reach through their world.
    world.provide(&time);
    world.provide(&input.screen());
    world.provide(&input);
    world.provide(&content);
    world.provide(&physics);
    world.provide(&ui);
    world.provide(&renderer);
    addHook(FramePhase::PhysicsStep, [this] { physics.step(time.fixedDeltaTime); });
    addHook(FramePhase::PhysicsMessages, [this] { physics.deliverMessages(); });
    // Interpolated bodies show their pose between the last two steps for the rest of the frame.
    addHook(FramePhase::Tweens, [this] {
        physics.interpolate(float((time.time - time.fixedTime) / double(time.fixedDeltaTime)));
    });
    addHook(FramePhase::UiEvents, [this] { ui.processFrame(); });
    addReportSection("ui", [this](nlohmann::ordered_json& out) { ui.writeReport(out); });
    addHook(FramePhase::Animators, [this] { animation.step(time.deltaTime); });
    addHook(FramePhase::EndOfFrame, [this] { services.endOfFrame(); });
    addHook(FramePhase::EndOfFrame, [this] { audio.frame(time.timeScale, services.ads().fullScreenAd().has_value()); });
    addReportSection("sounds", [this](nlohmann::ordered_json& out) { audio.writeReport(out); });
    addReportSection("audio", [this](nlohmann::ordered_json& out) { audio.writeOutputReport(out); });
    addReportSection("store", [this](nlohmann::ordered_json& out) { out = services.storeReport(); });
    addReportSection("urlsOpened", [this](nlohmann::ordered_json& out) { out = services.urlsOpenedReport(); });
    addHook(FramePhase::FixedStep, [this] { tweens.update(TweenUpdate::Physics, time.fixedDeltaTime); });
    addHook(FramePhase::Tweens, [this] {
        tweens.update(TweenUpdate::Game, time.deltaTime);
        tweens.update(TweenUpdate::Real, time.unscaledDeltaTime);
    });
    addHook(FramePhase::Input, [this] { renderer.handleAdvertInput(); });
    addHook(FramePhase::Render, [this] { renderer.renderFrame(); });
    // The development overlay: F3 shows and hides it.
    addHook(FramePhase::Input, [this] {
        if (input.keyDown(Key::F3)) devOverlay.visible = !devOverlay.visible;
    });
    renderer.addOverlay([this](DrawList& out) { devOverlay.draw(out); });
}

Engine::~Engine() {
    // Objects go first, while every subsystem and Engine::current() still answer their onDestroy().
    world.destroyAll();
    // Hooks belong to subsystems that die with the engine; drop them before the members go.
    for (auto& h : m_hooks) h.clear();
    // Components that outlive the objects (templates) find no subsystem from here on.
    world.withdrawSystems();
    // Members are destroyed after this body ends, so their destructors must not call current().
    s_engine = nullptr;
}

Engine& Engine::current() {
    ENG_ASSERT(s_engine, "no Engine exists: create the engine context first");
    return *s_engine;
}
bool Engine::exists() { return s_engine != nullptr; }

bool Engine::loadContent(std::vector<std::string>& errors) {
    bool ok = content.load(errors);
    // The load stands to the left of && so that it runs, and adds its errors, even when content
    // has already failed.
    ok = audio.load(content, errors) && ok;
    physics.setLayerMatrix(content.layers());
    return services.loadSettings(errors) && ok;
}

void Engine::addHook(FramePhase phase, std::function<void()> fn) { m_hooks[size_t(phase)].push_back(std::move(fn)); }

void Engine::addReportSection(std::string name, std::function<void(nlohmann::ordered_json&)> write) {
    m_reportSections.emplace_back(std::move(name), std::move(write));
}

void Engine::runHooks(FramePhase phase) {
    // A hook must not add another to its own phase while running: growing the vector would
    // invalidate this loop.
    for (auto& h : m_hooks[size_t(phase)]) h();
}

void Engine::fixedSteps() {
    // Counts scaled time, so slow motion means fewer steps. From an empty accumulator, a deltaTime
    // of 0.05 gives two steps of 0.02 and leaves 0.01 for the next frame.
    m_fixedAccumulator += time.deltaTime;
    time.inFixedStep = true;
    // A small tolerance keeps 0.02 s steps from slipping a frame through float rounding.
    while (m_fixedAccumulator + 1e-7 >= time.fixedDeltaTime) {
        m_fixedAccumulator -= time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        world.runFixedUpdate();
        runHooks(FramePhase::FixedStep);
        runHooks(FramePhase::PhysicsStep);
        runHooks(FramePhase::PhysicsMessages);
    }
    time.inFixedStep = false;
}

void Engine::frame(double realSeconds) {
    float unscaled = float(std::min(realSeconds, double(time.maximumDeltaTime)));
    time.unscaledDeltaTime = unscaled;
    time.deltaTime = unscaled * time.timeScale;
    time.unscaledTime += unscaled;
    time.time += time.deltaTime;
    time.realtimeSinceStartup += realSeconds;
    ++time.frameCount;

    using Clock = std::chrono::steady_clock;
    auto msSince = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    const auto start = Clock::now();
    input.poll();
    runHooks(FramePhase::Input);
    auto t = Clock::now();
    fixedSteps();
    profile.physicsMs = msSince(t);
    world.runStarts();
    world.runUpdate();
    runHooks(FramePhase::Tweens);
    t = Clock::now();
    runHooks(FramePhase::Animators);
    profile.animationMs = msSince(t);
    world.runLateUpdate();
    runHooks(FramePhase::UiEvents);
    t = Clock::now();
    runHooks(FramePhase::Render);
    profile.renderMs = msSince(t);
    world.flushDestroyed();
    scenes.processPendingLoad();
    runHooks(FramePhase::EndOfFrame);
    profile.frameMs = msSince(start);
    profile.intervalMs = realSeconds * 1000.0;
#ifdef __EMSCRIPTEN__
    // The browser draws a frame after its callback returns, on threads of its own, and holds the
    // next callback back until it has: a frame that came late shows what the drawing cost, which
    // the callback's own time misses. Late is a fifth over the budget: a display's frames come
    // within a millisecond or two of it, while a browser without vertical sync (headless, a
    // software renderer) spaces them by its drawing, 20-25 ms at a scale just too fine.
    const bool late = profile.intervalMs > RenderScale::kBudgetMs * 1.2;
    renderer.frameTook(late ? profile.intervalMs : profile.frameMs);
#else
    renderer.frameTook(profile.frameMs);
#endif
    devOverlay.record(profile, renderer.stats());
}

} // namespace eng
