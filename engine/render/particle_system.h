#pragma once
// Particle effects: a CPU simulation per system, drawn as camera-facing sprites.
// A system emits from a shape around its object (cones and hemispheres open along the object's
// up, +Y), at a rate per second and per metre moved, and in bursts; every particle gets a start
// lifetime, speed, size, rotation and colour drawn from its ranges, then falls with gravity, slows
// with drag and takes the colour and size over its life. Time is game time times the
// simulation speed. Draws come from the engine's effects random stream, never from the game's,
// so effects do not change what the game draws.
#include "engine/content/reflection.h"
#include "engine/render/draw_list.h"
#include "engine/scene/component.h"
#include <vector>

namespace eng {

enum class ParticleSpace { Local, World };
template <> struct EnumNames<ParticleSpace> {
    static constexpr std::pair<const char*, ParticleSpace> values[] = {{"Local", ParticleSpace::Local},
                                                                       {"World", ParticleSpace::World}};
};

enum class ParticleEmitShape { Point, Sphere, Hemisphere, Cone, Box, Circle };
template <> struct EnumNames<ParticleEmitShape> {
    static constexpr std::pair<const char*, ParticleEmitShape> values[] = {
        {"Point", ParticleEmitShape::Point},
        {"Sphere", ParticleEmitShape::Sphere},
        {"Hemisphere", ParticleEmitShape::Hemisphere},
        {"Cone", ParticleEmitShape::Cone},
        {"Box", ParticleEmitShape::Box},
        {"Circle", ParticleEmitShape::Circle}};
};

template <> struct EnumNames<ParticleShape> {
    static constexpr std::pair<const char*, ParticleShape> values[] = {{"Soft", ParticleShape::Soft},
                                                                       {"Circle", ParticleShape::Circle},
                                                                       {"Square", ParticleShape::Square},
                                                                       {"Star", ParticleShape::Star},
                                                                       {"Spark", ParticleShape::Spark}};
};

// A value drawn uniformly from [min, max] (both ends included).
struct FloatRange {
    float min = 0, max = 0;
    FloatRange() = default;
    FloatRange(float both) : min(both), max(both) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    static void reflect(Reflector<FloatRange>& r) {
        r.field("min", &FloatRange::min).field("max", &FloatRange::max);
    }
};
// A number reads as a constant range; {"min": a, "max": b} as a range.
template <> struct FieldCodec<FloatRange> : PlainCopy<FloatRange> {
    static void load(const Json& v, FloatRange& out, LoadContext& ctx) {
        if (v.is_number()) {
            float both = 0;
            if (!jsonFloat(v, both)) return ctx.error("number beyond the float range");
            out = FloatRange(both);
            return;
        }
        if (!v.is_object()) return ctx.error("expected a number or {\"min\", \"max\"}");
        loadFields(recordFields<FloatRange>(), &out, v, ctx);
    }
};

struct ParticleBurst {
    float time = 0; // seconds into the cycle
    int count = 10;
    static void reflect(Reflector<ParticleBurst>& r) {
        r.field("time", &ParticleBurst::time).atLeast(0).field("count", &ParticleBurst::count).range(0, 10000);
    }
};

class ParticleSystem : public Component {
public:
    // No system holds more live particles than this, whatever it is asked for: content is refused
    // beyond it at load, and the engine keeps to it for systems set up in code.
    static constexpr int kMaxParticles = 10000;

    // Main.
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    float simulationSpeed = 1;
    FloatRange startLifetime{1};
    FloatRange startSpeed{5};
    FloatRange startSize{0.3f};
    FloatRange startRotation{0};   // degrees
    FloatRange angularVelocity{0}; // degrees per second
    Color startColor = Color::white();
    Color startColor2 = Color::white(); // each particle takes a random mix of the two
    float gravityModifier = 0;
    float drag = 0; // fraction of speed lost per second
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 500;
    // Emission.
    float rateOverTime = 10;
    float rateOverDistance = 0; // world mode: per metre the object moved
    std::vector<ParticleBurst> bursts;
    // Shape.
    ParticleEmitShape shape = ParticleEmitShape::Cone;
    float radius = 0.5f;
    float angle = 25; // cone half-angle, degrees
    Vec3 boxSize{1, 1, 1};
    // Over life: colour multiplies from colorStart to colorEnd, size from sizeStart to sizeEnd.
    Color colorStart = Color::white();
    Color colorEnd = Color::white();
    float sizeStart = 1;
    float sizeEnd = 1;
    // Drawing.
    ParticleShape particleShape = ParticleShape::Soft;

    static void reflect(ComponentReflector& r);

    // Playback. `withChildren` applies the same to every particle system below this object.
    void play(bool withChildren = true);
    // Stops emitting; live particles finish their lives unless `clearParticles`.
    void stop(bool withChildren = true, bool clearParticles = false);
    void clear(bool withChildren = true);
    void emit(int count);
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const;
    // Not playing and no particle left.
    bool isStopped() const { return !m_playing && m_particles.empty(); }
    bool isAlive() const { return m_playing || !m_particles.empty(); }
    int particleCount() const { return int(m_particles.size()); }
    float time() const { return m_time; } // seconds into the current cycle

    // Advances the simulation by `dt` game seconds (before the simulation speed).
    void simulate(float dt);
    // Adds the live particles as sprites, in world space.
    void emitSprites(DrawList& out) const;

    void awake() override;
    void onEnable() override;
    void lateUpdate() override;

private:
    struct Particle {
        Vec3 position, velocity; // simulation space
        float age = 0, lifetime = 1;
        float size = 1, rotation = 0, spin = 0;
        Color color;
    };
    void forEachSystem(bool withChildren, void (*fn)(ParticleSystem&, void*), void* arg);
    void spawn(int count);
    Vec3 worldPoint(Vec3 p) const;

    std::vector<Particle> m_particles;
    bool m_playing = false;
    float m_time = 0;      // in the cycle, after the start delay
    float m_sincePlay = 0; // game seconds since play(), before the start delay is taken off
    float m_emitCarry = 0; // fractional particles owed by the rate
    float m_distanceCarry = 0;
    size_t m_nextBurst = 0;
    bool m_havePrevPos = false;
    Vec3 m_prevPos;
};

} // namespace eng
