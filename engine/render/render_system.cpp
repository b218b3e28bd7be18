/*
 * Turns the current world into pictures: it gathers cameras, lights, meshes, particles and
 * interface into one reused draw list, then passes that to a GPU backend bound to the attached
 * surface. A surface is either a window owned by the caller or an offscreen context owned here,
 * and whether m_ownedSurface is set tells the two apart throughout. The backend lives exactly as
 * long as its surface is attached, so attaching comes before drawing, and detaching frees the
 * backend before the context. Each frame runs renderFrame(), drawNow(), gather(), the backend's
 * draw, then any screenshots, and last the window's present. Component lists are cached between
 * frames and rebuilt when the world's live version changes.
 */
#include "engine/render/render_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/gl_backend.h"
#include "engine/render/interface_draw.h"
#include "engine/render/leak_scope.h"
#include "engine/render/particle_system.h"
#include "engine/render/png_write.h"
#include "engine/render/render_surface.h"
#include "engine/render/renderer.h"
#include "engine/render/static_batch.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/services/services.h"
#include "engine/ui/event_system.h"
#include <algorithm>
#include <chrono>

namespace eng {

using Clock = std::chrono::steady_clock;
static double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The XOR gives effects a different stream from one seeded with the plain seed, yet the same seed
// still repeats the same effects.
RenderSystem::RenderSystem(uint64_t seed, const Time& time, Input& input, EventSystem& ui, Services& services)
    : m_time(time), m_input(input), m_ui(ui), m_services(services), m_effectsRandom(seed ^ 0x9E3779B97F4A7C15ull) {}

// Destroying the members alone would free the backend without first making its context current.
RenderSystem::~RenderSystem() { detachSurface(); }

Random& effectsRandom() {
    RenderSystem* r = liveSystem<RenderSystem>();
    ENG_ASSERT(r, "no renderer exists: create the engine context first");
    return r->effectsRandom();
}

// Does nothing once a backend exists; otherwise m_surface must already be set, since the backend
// is created in its context.
bool RenderSystem::ensureBackend(std::string& error) {
    if (m_backend) return true;
    if (!m_surface || !m_surface->makeCurrent()) {
        error = "no current graphics context";
        return false;
    }
    DriverAllocationScope driverStartup; // shader compilers keep their first allocations
    m_backend = GlBackend::create(error);
    return m_backend != nullptr;
}

// Whatever was attached before is dropped first, even if the new surface then fails; after a
// failure the system is back to having no surface.
bool RenderSystem::attachSurface(RenderSurface* surface, std::string& error) {
    detachSurface();
    m_surface = surface;
    if (!ensureBackend(error)) {
        m_surface = nullptr;
        return false;
    }
    return true;
}

void RenderSystem::detachSurface() {
    if (m_backend && m_surface) m_surface->makeCurrent(); // GL objects go while their context is current
    // The backend goes before m_ownedSurface, whose reset destroys the offscreen context the
    // backend's objects live in.
    m_backend.reset();
    m_surface = nullptr;
    m_ownedSurface.reset();
    m_keepDrawing = false;
}

bool RenderSystem::startOffscreen(std::string& error) {
    // The context may already be up for screenshots only; setting the flag is then enough to have
    // every frame drawn.
    if (m_ownedSurface && m_backend) {
        m_keepDrawing = true;
        return true;
    }
    auto surface = createOffscreenSurface(error);
    if (!surface) return false;
    if (!attachSurface(surface.get(), error)) return false;
    // Ownership is stored only now because attachSurface() begins with detachSurface(), which
    // resets m_ownedSurface and clears m_keepDrawing. Setting either earlier would lose it.
    m_ownedSurface = std::move(surface);
    m_keepDrawing = true;
    return true;
}

void RenderSystem::requestScreenshot(const std::string& pngPath) { m_screenshots.push_back(pngPath); }

void RenderSystem::renderFrame() {
    bool windowed = m_surface && !m_ownedSurface;
    if (!windowed && !m_keepDrawing && m_screenshots.empty()) return; // the null renderer
    if (!m_surface) {
        std::string error;
        // After one failed start m_failed short-circuits the attempt, so later requests are logged
        // as not taken and dropped without trying again.
        if (m_failed || !startOffscreen(error)) {
            if (!m_failed) log::error("renderer: no offscreen context for screenshots: %s", error.c_str());
            m_failed = true;
            for (const std::string& s : m_screenshots)
                log::error("screenshot %s: not taken (no renderer)", s.c_str());
            m_screenshots.clear();
            return;
        }
        // startOffscreen() has just set this flag; clearing it lets later frames with no
        // screenshot due return at the top although the context now exists.
        m_keepDrawing = false; // brought up for screenshots only
    }
    int w = 0, h = 0;
    if (!m_surface->drawableSize(w, h)) {
        w = m_input.screen().width;
        h = m_input.screen().height;
    }
    // Requests stay queued here and are served by the next frame that has a size.
    if (w <= 0 || h <= 0) return; // minimised
    if (!m_surface->makeCurrent()) {
        log::error("renderer: the graphics context cannot be made current");
        return;
    }
    drawNow(w, h);

    if (!m_screenshots.empty()) {
        std::vector<uint8_t> rgba;
        int pw = 0, ph = 0;
        // One read-back serves every path requested for this frame. It comes before the present,
        // since swapping may leave a window's back buffer undefined.
        bool ok = readPixels(rgba, pw, ph);
        for (const std::string& path : m_screenshots) {
            if (ok && writePng(path, pw, ph, rgba)) {
                m_written.push_back(path);
                log::info("screenshot %s (%dx%d) at frame %llu", path.c_str(), pw, ph,
                          static_cast<unsigned long long>(m_time.frameCount));
            } else {
                log::error("screenshot %s: cannot be written", path.c_str());
            }
        }
        // Cleared whether or not the writes succeeded, so a bad path is reported once and not
        // retried each frame.
        m_screenshots.clear();
    }
    if (windowed) {
        m_backend->present(0);
        m_surface->present();
    }
}

void RenderSystem::drawNow(int w, int h) {
    auto t0 = Clock::now();
    gather(m_list, w, h);
    m_stats.gatherMs = msSince(t0);
    auto t1 = Clock::now();
    DrawCounts counts;
    // Taken once, so the draw and the statistics agree on the quality used.
    m_stats.quality = m_scale.quality();
    // A window's frame is finished in the window's framebuffer where it can be.
    const int framebuffer = m_surface && !m_ownedSurface ? 0 : -1;
    if (m_stats.frames == 0) {
        DriverAllocationScope driverStartup; // the driver finishes starting up on its first frame
        counts = m_backend->draw(m_list, m_stats.quality, framebuffer);
    } else {
        counts = m_backend->draw(m_list, m_stats.quality, framebuffer);
    }
    m_stats.drawCalls = counts.drawCalls;
    m_stats.triangles = counts.triangles;
    m_stats.drawMs = msSince(t1);
    ++m_stats.frames;
    m_stats.meshes = int(m_list.meshes.size());
    m_stats.particles = int(m_list.particles.size());
    m_stats.uiQuads = int(m_list.ui.size());
}

// Leaves m_stats alone, so the first real frame still counts as frame 0 in drawNow(). Returns
// quietly without a window, a backend or a drawable size.
void RenderSystem::warmUp() {
#ifndef __EMSCRIPTEN__ // a browser's canvas shows whatever was drawn into it when the page's task ends
    if (!m_backend || !m_surface || m_ownedSurface || !m_surface->makeCurrent()) return;
    int w = 0, h = 0;
    if (!m_surface->drawableSize(w, h) || w <= 0 || h <= 0) return;
    // An eighth of the size: the shaders built do not depend on it, the pixels shaded do.
    gather(m_list, std::max(1, w / 8), std::max(1, h / 8));
    DriverAllocationScope driverStartup; // the shaders stay for the run
    // Outside a browser every automatic step smooths with Fxaa, so these two scales cover both
    // cases: unstretched at 1 and stretched below it.
    for (float scale : {1.0f, 0.75f})
        m_backend->draw(m_list, RenderScale::fixedQuality(scale), 0);
    m_backend->finish();
#endif
}

void RenderSystem::frameTook(double ms) {
    // Offscreen frames keep their quality: a run's pictures never depend on the machine's load.
    if (m_surface && !m_ownedSurface) m_scale.frameTook(ms);
}

bool RenderSystem::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!m_backend || !m_surface || !m_surface->makeCurrent()) return false;
    return m_backend->readPixels(rgba, w, h);
}

// Sky colours from the sky material: "_Tint" overhead, the base colour softening the horizon,
// "_GroundColor" below it.
static void skyColors(const Material& m, DrawList& out) {
    Color tint = m.hasColor("_Tint") ? m.getColor("_Tint") : m.color;
    out.skyTop = tint;
    // The horizon lies 60% of the way from the tint to the base colour: channels of 0.2 and 0.7
    // give 0.5. Without "_Tint" both are the base colour, and the horizon equals the top.
    out.skyHorizon = Color::lerp(tint, m.color, 0.6f);
    out.skyGround = m.hasColor("_GroundColor") ? m.getColor("_GroundColor") : out.skyHorizon;
    out.hasSky = true;
}

// The lists hold raw pointers across frames, so they stay valid only because the live version
// changes when components come or go. Disabled components are listed too; users of the lists test
// isActiveAndEnabled() themselves.
void RenderSystem::refreshDrawables(World& world) {
    if (world.liveVersion() == m_drawablesVersion) return;
    m_drawablesVersion = world.liveVersion();
    m_renderers.clear();
    m_particleSystems.clear();
    m_cameras.clear();
    m_lights.clear();
    world.forEachLive([this](Component* c) {
        if (auto* r = dynamic_cast<Renderer*>(c))
            m_renderers.push_back(r);
        else if (auto* p = dynamic_cast<ParticleSystem*>(c))
            m_particleSystems.push_back(p);
        else if (auto* cam = dynamic_cast<Camera*>(c))
            m_cameras.push_back(cam);
        else if (auto* light = dynamic_cast<Light*>(c))
            m_lights.push_back(light);
    });
}

Camera* RenderSystem::mainCamera() {
    if (!World::exists()) return nullptr;
    refreshDrawables(World::current());
    for (Camera* c : m_cameras)
        if (c->isMain && c->isActiveAndEnabled()) return c;
    return nullptr;
}

// Both sizes must be above zero, as the aspect ratio divides by h; the callers check or clamp
// them. Without a world the list stays empty, with no interface or overlays either.
void RenderSystem::gather(DrawList& out, int w, int h) {
    out.clearItems();
    out.width = w;
    out.height = h;
    out.hasCamera = out.hasSky = out.hasLight = false;
    if (!World::exists()) return;
    refreshDrawables(World::current());

    Camera* cam = mainCamera();
    // As Light::main() chooses: the first enabled in execution order.
    Light* light = nullptr;
    for (Light* l : m_lights)
        if (l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    Vec3 camForward = Vec3::forward();
    if (cam) {
        out.hasCamera = true;
        out.view = cam->viewMatrix();
        // A perspective projection breaks down at 0 and 180 degrees, hence the clamp.
        out.projection = Mat4::perspective(clamp(cam->fieldOfView, 1.0f, 179.0f), float(w) / float(h),
                                           cam->nearClip, cam->farClip);
        out.cameraPosition = cam->transform().position();
        camForward = cam->transform().forward();
        out.clearColor = cam->clearColor;
        if (cam->skyMaterial) skyColors(*cam->skyMaterial, out);
    }
    if (light) {
        out.hasLight = true;
        out.lightDirection = light->transform().forward();
        out.lightColor = light->color * light->intensity;
        out.ambient = light->ambient;
        out.shadowStrength = clamp01(light->shadowStrength);
    }

    // The frame allocates nothing once the lists have grown to their size.
    Bounds casters = {};
    bool anyCaster = false;
    // The first box replaces the default one instead of growing it, which would pull the origin
    // into the caster bounds.
    auto addCaster = [&](const Bounds& b) {
        if (!anyCaster)
            casters = b;
        else
            casters.encapsulate(b);
        anyCaster = true;
    };
    m_static.refresh();
    if (!m_static.geometry().indices.empty()) {
        out.staticGeometry = &m_static.geometry();
        if (m_static.geometry().casterIndices > 0) addCaster(m_static.geometry().casterBounds);
    }
    for (Renderer* r : m_renderers) {
        // Batched renderers are already in the static geometry; emitting them again would draw
        // them twice.
        if (r->staticallyBatched() || !r->isActiveAndEnabled()) continue;
        size_t first = out.meshes.size();
        r->emitDraws(out);
        // A renderer that emitted nothing must not widen the shadow area.
        if (r->castShadows && out.meshes.size() > first) addCaster(r->worldBounds());
    }
    for (ParticleSystem* p : m_particleSystems)
        if (p->isActiveAndEnabled()) p->emitSprites(out);
    // Opaque first in submission order, then see-through ones from far to near.
    auto viewDepth = [&](const MeshDraw& d) {
        // Depth is measured along the view direction from the mesh's origin, not as straight-line
        // distance.
        return Vec3::dot(d.model.translation() - out.cameraPosition, camForward);
    };
    m_clearMeshes.clear();
    size_t opaque = 0;
    // Opaque draws are compacted in place, which is safe because the write index never passes the
    // read position. For O1, T1, O2 the list becomes O1, O2, and T1 waits in m_clearMeshes to be
    // appended after sorting.
    for (const MeshDraw& d : out.meshes)
        if (d.transparent)
            m_clearMeshes.push_back(d);
        else
            out.meshes[opaque++] = d;
    out.meshes.resize(opaque);
    // Equal depths keep their submission order.
    m_clearOrder.clear();
    for (uint32_t i = 0; i < m_clearMeshes.size(); ++i)
        m_clearOrder.push_back({viewDepth(m_clearMeshes[i]), i});
    // std::sort is not stable, so the index breaks ties: depths 5, 9, 5 give the order 1, 0, 2.
    std::sort(m_clearOrder.begin(), m_clearOrder.end(),
              [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    for (const auto& [depth, i] : m_clearOrder)
        out.meshes.push_back(m_clearMeshes[i]);

    // Shadows cover the casters near where the camera looks, so the map keeps its detail.
    if (anyCaster && out.hasLight && out.shadowStrength > 0) {
        Vec3 focus = out.cameraPosition + camForward * 15.0f;
        // Looking down, the focus moves to where the view ray meets height 0: from height 10 with
        // forward.y -0.5, t is 20. Near-level views, a camera below 0 or a hit 200 or more away
        // keep the point 15 ahead.
        if (camForward.y < -0.05f) {
            float t = -out.cameraPosition.y / camForward.y;
            if (t > 0 && t < 200) focus = out.cameraPosition + camForward * t;
        }
        Vec3 reach(22, 14, 22);
        Vec3 mn = Vec3::max(casters.min(), focus - reach), mx = Vec3::min(casters.max(), focus + reach);
        // Casters out of reach leave an inverted box and turn shadows off: x from 30 to 40 around
        // a focus at 0 gives 30 to 22. Height may be zero, so flat casters still count.
        if (mn.x < mx.x && mn.y <= mx.y && mn.z < mx.z)
            out.shadowBounds = Bounds::fromMinMax(mn, mx);
        else
            out.shadowStrength = 0;
    } else {
        out.shadowStrength = 0;
    }

    // Particles are ordered far to near for blending; equal depths have no fixed order.
    std::sort(out.particles.begin(), out.particles.end(),
              [&](const ParticleSprite& a, const ParticleSprite& b) {
                  return Vec3::dot(a.position - out.cameraPosition, camForward) >
                         Vec3::dot(b.position - out.cameraPosition, camForward);
              });

    // The interface over the scene, then the advert service's screens over everything.
    appendInterface(m_ui, out);
    appendAdverts(m_services.ads(), out);
    for (auto& overlay : m_overlays)
        overlay(out);
}

void RenderSystem::finish() {
    if (m_backend && m_surface && m_surface->makeCurrent()) m_backend->finish();
}

void RenderSystem::handleAdvertInput() {
    AdMediation& ads = m_services.ads();
    if (!ads.fullScreenAd()) return;
    // The advert covers everything: its close control takes the tap, and nothing underneath
    // (the interface, the game) sees the pointer while it is up.
    const Screen& screen = m_input.screen();
    if (m_input.pointerDown() && advertCloseRect(screen.width, screen.height).contains(m_input.pointerPosition()))
        ads.closeFullScreenAd();
    // Also runs in the frame whose tap closed the advert, so that tap does not reach what lies
    // beneath.
    m_input.capturePointer();
}

} // namespace eng
