#pragma once
// The engine's renderer: gathers what the scene shows into a DrawList and hands it to the GPU
// backend, in the Render phase of the frame.
//
// It starts as a null renderer: nothing is drawn until a surface is attached (the window) or a
// screenshot is requested, which brings up an offscreen context on first use. So a headless run
// costs no rendering unless a screenshot is due.
#include "engine/core/random.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_scale.h"
#include "engine/render/static_batch.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class RenderSurface;
class GlBackend;
class EventSystem;
class Input;
class ParticleSystem;
class Services;
class World;
struct Time;

struct RenderStats {
    int frames = 0;                             // frames drawn
    int meshes = 0, particles = 0, uiQuads = 0; // in the last frame
    int drawCalls = 0;                          // in the last frame, every pass
    long long triangles = 0;                    // in the last frame, every pass
    double gatherMs = 0,
           drawMs = 0; // CPU time of the last frame (draw includes the GPU finish when read back)
    SceneQuality quality; // of the last frame
};

class RenderSystem {
public:
    // The interface and the advert screens it draws, and the input they read, are the engine's.
    RenderSystem(uint64_t seed, const Time& time, Input& input, EventSystem& ui, Services& services);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // A window's surface; the caller keeps it alive until detachSurface(). GPU resources are
    // made on the first frame.
    bool attachSurface(RenderSurface* surface, std::string& error);
    void detachSurface();
    // An offscreen context (no display needed); frames take the input screen size and are drawn
    // on every renderFrame() from then on.
    bool startOffscreen(std::string& error);
    bool active() const { return m_surface != nullptr; }
    // The scale and edge smoothing of the 3D scene: automatic in a window (fed by frameTook()),
    // the full screen offscreen, unless fixed.
    RenderScale& scale() { return m_scale; }
    // The work time of the frame just finished, in ms.
    void frameTook(double ms);

    // Draws the current world once, small and unseen, through the paths a window's frames take
    // (the full scale, and a smaller scale stretched over the screen), so that the software
    // renderer builds its shaders for them while the scene loads rather than in the first frames.
    // Windows only; nothing is presented.
    void warmUp();
    // The Render phase: draws when a surface is attached or a screenshot is due.
    void renderFrame();
    // Writes this frame's picture as a PNG after it is drawn. In a headless run this starts the
    // offscreen context when needed. False (with a log error) when it could not be written.
    void requestScreenshot(const std::string& pngPath);
    bool screenshotPending() const { return !m_screenshots.empty(); }
    // Screenshots written so far (paths), in order.
    const std::vector<std::string>& screenshotsWritten() const { return m_written; }
    // The last drawn frame, rows top to bottom, RGBA8.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // What Camera::main() answers: the current world's first main camera that is active and
    // enabled, in execution order; null when there is none.
    Camera* mainCamera();
    // Builds the draw list of the current world for a target of this size.
    void gather(DrawList& out, int width, int height);
    // Extra 2D content drawn over the scene and the interface, in the order added (the advert
    // overlay, debug text). Each writes UiQuads into the list.
    void addOverlay(std::function<void(DrawList&)> fn) { m_overlays.push_back(std::move(fn)); }

    // The full-screen advert's pointer: its close control (drawn by this system, so it takes its
    // touch here) and the capture of every other touch while the advert is up. The engine runs it
    // in FramePhase::Input, before the game and the interface read the pointer.
    void handleAdvertInput();
    // Waits until the GPU has finished the last frame (benchmarks).
    void finish();

    // The scenery combined once per level; the scene's batching set-up fills it.
    StaticBatch& staticBatch() { return m_static; }

    const RenderStats& stats() const { return m_stats; }
    // The random stream of visual effects: separate from the game's so that effects never shift
    // the game's draws.
    Random& effectsRandom() { return m_effectsRandom; }

private:
    bool ensureBackend(std::string& error);
    void drawNow(int width, int height);

    const Time& m_time;
    Input& m_input;
    EventSystem& m_ui;
    Services& m_services;
    RenderSurface* m_surface = nullptr;
    std::unique_ptr<RenderSurface> m_ownedSurface; // offscreen
    std::unique_ptr<GlBackend> m_backend;
    std::vector<std::string> m_screenshots;
    std::vector<std::string> m_written;
    std::vector<std::function<void(DrawList&)>> m_overlays;
    DrawList m_list;
    StaticBatch m_static;
    // The world's renderers, particle systems, cameras and lights in execution order, found again
    // only when its live components change: a frame then skips the casts over every component.
    void refreshDrawables(World& world);
    uint64_t m_drawablesVersion = 0;
    std::vector<Renderer*> m_renderers;
    std::vector<ParticleSystem*> m_particleSystems;
    std::vector<Camera*> m_cameras;
    std::vector<Light*> m_lights;
    std::vector<MeshDraw> m_clearMeshes;                  // see-through meshes of the frame, being sorted
    std::vector<std::pair<float, uint32_t>> m_clearOrder; // their view depths
    RenderStats m_stats;
    Random m_effectsRandom;
    bool m_keepDrawing = false; // startOffscreen() asked for every frame, not only screenshots
    RenderScale m_scale;
    bool m_failed = false; // the offscreen context could not start: no more tries
};

// The effects random stream of the running engine.
Random& effectsRandom();

} // namespace eng
