#pragma once
// The engine context: one per run, reached through Engine::current().
//
// Start-up order (the constructor): log, clock, random, input, services, audio, content, world, scenes, then
// the subsystems that register frame hooks. Shut-down runs in reverse: subsystems, then the world
// (every object gets onDisable/onDestroy), then content, then the services (they outlive the world so
// components can still write the store while it shuts down; their end saves the store).
//
// The frame:
//   input poll -> fixed steps (fixedUpdate, FixedStep hooks: fixed tweens, PhysicsStep,
//   PhysicsMessages) * n -> update (start() of new components first) -> Tweens -> Animators ->
//   lateUpdate -> UiEvents -> Render -> end of frame: deferred destroys, pending scene load, EndOfFrame.
#include "engine/anim/animation_system.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/loop/scene_manager.h"
#include "engine/physics/physics2d_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/core/frame_profile.h"
#include "engine/render/dev_overlay.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "engine/services/services.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/event_system.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct EngineConfig {
    std::string contentDir;
    std::string dataDir;   // empty: nothing is written
    uint64_t seed = 1;
    bool headless = true;
};

// Input runs right after the input poll, before anything reads the pointer (screens that capture it).
enum class FramePhase { Input, FixedStep, PhysicsStep, PhysicsMessages, Tweens, Animators, UiEvents, Render, EndOfFrame, Count };

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine& current();
    static bool exists();

    // Loads layers, templates and the service settings; false (with every error) when any is broken.
    bool loadContent(std::vector<std::string>& errors);

    // Runs one frame; `realSeconds` of real time passed since the last one.
    void frame(double realSeconds);

    // Subsystems hook into the frame; hooks of one phase run in the order they were added.
    void addHook(FramePhase phase, std::function<void()> fn);
    // Sections of the headless report, written by the subsystems that own them.
    void addReportSection(std::string name, std::function<void(nlohmann::ordered_json&)> write);
    const std::vector<std::pair<std::string, std::function<void(nlohmann::ordered_json&)>>>& reportSections() const {
        return m_reportSections;
    }

    void quit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }

    const EngineConfig config;
    // The game's state of this run (its run object), made by the game on first use. Declared first,
    // so it goes last: after the objects, whose onDestroy() may still read it.
    std::shared_ptr<void> gameRun;
    Time time;
    Random random;
    Input input;
    Services services;
    Audio audio{config.seed}; // silent until the player opens its output
    Content content;
    World world;
    SceneManager scenes{world, content};
    PhysicsWorld physics;
    Physics2DSettings physics2D;
    EventSystem ui{input};
    AnimationSystem animation;
    TweenService tweens{random};
    FrameProfile profile; // the last frame's split
    DevOverlay devOverlay;
    RenderSystem renderer{config.seed, time, input, ui, services}; // null until a window attaches or a screenshot is due

private:
    void runHooks(FramePhase phase);
    void fixedSteps();

    std::vector<std::function<void()>> m_hooks[size_t(FramePhase::Count)];
    std::vector<std::pair<std::string, std::function<void(nlohmann::ordered_json&)>>> m_reportSections;
    double m_fixedAccumulator = 0;
    bool m_quit = false;
};

// Shorthands for game code.
inline Time& time() { return Engine::current().time; }
inline Input& input() { return Engine::current().input; }
inline Random& random() { return Engine::current().random; }
inline EventSystem& ui() { return Engine::current().ui; }
inline AnimationSystem& animation() { return Engine::current().animation; }
inline TweenService& tweens() { return Engine::current().tweens; }
inline Audio& audio() { return Engine::current().audio; }

} // namespace eng
