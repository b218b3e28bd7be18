/*
 * Simulates particles on the CPU and turns the live ones into sprites for the frame's draw list.
 * Once per frame lateUpdate hands the game's delta time to simulate, which ages, moves and removes
 * existing particles first, then works out how many new ones the rate, the bursts and the distance
 * moved call for, and has spawn create them. The playback calls change only the cycle counters and
 * the particle list, so a stopped system still lets its particles live out their lives. The
 * renderer later calls emitSprites, which reads that list without changing it.
 */
#include "engine/render/particle_system.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "engine/scene/scene_object.h"
#include <algorithm>

namespace eng {

ENG_COMPONENT(ParticleSystem, 900); // after game lateUpdates, so effects follow this frame's poses

void ParticleSystem::reflect(ComponentReflector& r) {
    r.field("duration", &ParticleSystem::duration).atLeast(0)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startDelay", &ParticleSystem::startDelay).atLeast(0)
        .field("simulationSpeed", &ParticleSystem::simulationSpeed).atLeast(0)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startRotation", &ParticleSystem::startRotation)
        .field("angularVelocity", &ParticleSystem::angularVelocity)
        .field("startColor", &ParticleSystem::startColor)
        .field("startColor2", &ParticleSystem::startColor2)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("drag", &ParticleSystem::drag).atLeast(0)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("maxParticles", &ParticleSystem::maxParticles).range(0, ParticleSystem::kMaxParticles)
        .field("rateOverTime", &ParticleSystem::rateOverTime).range(0, ParticleSystem::kMaxParticles * 60.0)
        .field("rateOverDistance", &ParticleSystem::rateOverDistance).range(0, ParticleSystem::kMaxParticles)
        .field("bursts", &ParticleSystem::bursts)
        .field("shape", &ParticleSystem::shape)
        .field("radius", &ParticleSystem::radius).atLeast(0)
        .field("angle", &ParticleSystem::angle).range(0, 90)
        .field("boxSize", &ParticleSystem::boxSize)
        .field("colorStart", &ParticleSystem::colorStart)
        .field("colorEnd", &ParticleSystem::colorEnd)
        .field("sizeStart", &ParticleSystem::sizeStart)
        .field("sizeEnd", &ParticleSystem::sizeEnd)
        .field("particleShape", &ParticleSystem::particleShape);
}

// The callback is a plain function pointer, so its lambdas cannot capture; extra state travels
// through `arg`, as stop does with the address of its flag.
void ParticleSystem::forEachSystem(bool withChildren, void (*fn)(ParticleSystem&, void*), void* arg) {
    if (!withChildren) return fn(*this, arg);
    for (ParticleSystem* p : object()->getComponentsInChildren<ParticleSystem>(true))
        fn(*p, arg);
}

// Resets the cycle counters but leaves live particles alone, so a restart can overlap the tail of
// the previous run.
void ParticleSystem::play(bool withChildren) {
    forEachSystem(
        withChildren,
        [](ParticleSystem& p, void*) {
            if (p.m_playing) return; // playing on keeps the running cycle
            p.m_playing = true;
            p.m_time = 0;
            p.m_sincePlay = 0;
            p.m_emitCarry = p.m_distanceCarry = 0;
            p.m_nextBurst = 0;
            // Forgetting the old position keeps a move made while stopped from counting as
            // distance travelled.
            p.m_havePrevPos = false;
        },
        nullptr);
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    forEachSystem(
        withChildren,
        [](ParticleSystem& p, void* c) {
            p.m_playing = false;
            if (*static_cast<bool*>(c)) p.m_particles.clear();
        },
        &clearParticles);
}

void ParticleSystem::clear(bool withChildren) {
    forEachSystem(
        withChildren, [](ParticleSystem& p, void*) { p.m_particles.clear(); }, nullptr);
}

// Differs from isPlaying during the start delay and at the end of a one-shot, which keeps playing
// until its last particle dies. The 0.05 floor must match the cycle length in simulate.
bool ParticleSystem::isEmitting() const {
    return m_playing && m_sincePlay >= startDelay && (looping || m_time < std::max(0.05f, duration) - 1e-6f);
}

void ParticleSystem::awake() {}

void ParticleSystem::onEnable() {
    if (playOnAwake) {
        // play() returns early on a playing system, so the flag is dropped first to force a fresh
        // cycle.
        m_playing = false;
        m_particles.clear();
        play(false);
    }
}

void ParticleSystem::lateUpdate() {
    if (const Time* time = liveSystem<Time>()) simulate(time->deltaTime);
}

Vec3 ParticleSystem::worldPoint(Vec3 p) const {
    return simulationSpace == ParticleSpace::World ? p : transform().transformPoint(p);
}

// Works whether or not the system is playing; the particle cap is the one limit.
void ParticleSystem::emit(int count) { spawn(count); }

// The whole particles owed so far, at most a full system's worth (no step spawns more than that);
// what is owed beyond it is dropped rather than carried into every later step.
static int takeWhole(float& carry) {
    // Written as a negated comparison so that NaN also lands here, since converting NaN to int is
    // undefined. Below the limit, a carry of 2.7 yields 2 and leaves 0.7 for the next step.
    if (!(carry < float(ParticleSystem::kMaxParticles))) {
        carry = 0;
        return ParticleSystem::kMaxParticles;
    }
    int n = int(carry);
    carry -= float(n);
    return n;
}

// Creates up to `count` particles and drops the rest once the cap is reached. Shapes give a
// position and direction in the object's local space; the simulation space then decides whether
// these are converted.
void ParticleSystem::spawn(int count) {
    Random& rnd = effectsRandom();
    bool world = simulationSpace == ParticleSpace::World;
    const Mat4& toWorld = transform().localToWorld();
    const int cap = std::min(maxParticles, kMaxParticles);
    for (int i = 0; i < count && int(m_particles.size()) < cap; ++i) {
        Vec3 pos, dir{0, 1, 0};
        switch (shape) {
        case ParticleEmitShape::Point:
            dir = rnd.onUnitSphere();
            break;
        case ParticleEmitShape::Sphere:
            dir = rnd.onUnitSphere();
            // The cube root spreads points evenly through the volume: half the radius holds an
            // eighth of the ball, and a draw of 0.125 gives exactly half the radius.
            pos = dir * (radius * std::cbrt(rnd.value()));
            break;
        case ParticleEmitShape::Hemisphere:
            dir = rnd.onUnitSphere();
            // Folding the lower half upwards keeps the directions even over the dome.
            dir.y = std::fabs(dir.y);
            pos = dir * (radius * std::cbrt(rnd.value()));
            break;
        case ParticleEmitShape::Cone: {
            Vec2 d = rnd.insideUnitCircle();
            // The tangent grows without bound towards 90 degrees, hence the stop at 89.
            float t = std::tan(clamp(angle, 0.0f, 89.0f) * kDeg2Rad);
            pos = Vec3(d.x, 0, d.y) * radius;
            // A particle at the rim leaves at the full angle, one at the centre straight up.
            dir = Vec3(d.x * t, 1, d.y * t).normalized();
            break;
        }
        case ParticleEmitShape::Box:
            pos = {rnd.range(-0.5f, 0.5f) * boxSize.x, rnd.range(-0.5f, 0.5f) * boxSize.y,
                   rnd.range(-0.5f, 0.5f) * boxSize.z};
            dir = Vec3::up();
            break;
        case ParticleEmitShape::Circle: {
            float a = rnd.range(0.0f, 2 * kPi);
            dir = {std::cos(a), 0, std::sin(a)};
            // The square root evens out the area: a draw of 0.25 gives half the radius, which
            // encloses a quarter of the disc.
            pos = dir * (radius * std::sqrt(rnd.value()));
            break;
        }
        }
        Particle p;
        float speed = rnd.range(startSpeed.min, startSpeed.max);
        // World particles are converted once, at birth, and stay behind when the object moves;
        // local ones keep following its transform. Normalizing after the conversion keeps the
        // object's scale out of the speed.
        if (world) {
            p.position = toWorld.transformPoint(pos);
            p.velocity = toWorld.transformVector(dir).normalized() * speed;
        } else {
            p.position = pos;
            p.velocity = dir * speed;
        }
        // The lower bound keeps the lifetime above zero, because emitSprites divides by it.
        p.lifetime = std::max(0.01f, rnd.range(startLifetime.min, startLifetime.max));
        p.size = rnd.range(startSize.min, startSize.max);
        p.rotation = rnd.range(startRotation.min, startRotation.max);
        p.spin = rnd.range(angularVelocity.min, angularVelocity.max);
        p.color = Color::lerp(startColor, startColor2, rnd.value());
        m_particles.push_back(p);
    }
}

void ParticleSystem::simulate(float rawDt) {
    float dt = rawDt * simulationSpeed;
    // A zero simulation speed freezes everything here, emission and ageing alike.
    if (dt <= 0) return;

    // Age and move what exists.
    Vec3 gravity = Vec3(0, -9.81f, 0) * gravityModifier;
    // Local particles are drawn through the object's transform, so gravity is brought into that
    // space to keep pulling down in the world when the object is turned.
    if (simulationSpace == ParticleSpace::Local) gravity = transform().inverseTransformVector(gravity);
    // Drag 2 over a 0.1 s step keeps 0.8 of the velocity; the floor at 0 makes a long step stop a
    // particle instead of reversing it.
    float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1;
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // Removal comes before emission, which frees room under the cap and leaves new particles at
    // age 0 until the next step.
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!m_playing) return;
    // The start delay is read as time passes, so a delay set just after play() still holds.
    m_sincePlay += dt;
    if (m_sincePlay < startDelay) return;
    // Only the part of the step past the delay emits: with a delay of 0.5 and 0.52 elapsed after a
    // 0.1 step, t is 0.02.
    float t = std::min(dt, m_sincePlay - std::max(0.0f, startDelay));

    // Emission through this step, cycle by cycle so looping systems repeat their bursts.
    const float cycle = std::max(0.05f, duration);
    // m_nextBurst indexes this sorted copy, so bursts may be listed in any order.
    std::vector<ParticleBurst> sorted = bursts;
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.time < b.time; });
    while (t > 0) {
        // With a cycle of 1, m_time at 0.9 and t at 0.25, the first pass covers 0.1 and wraps, and
        // the second covers the remaining 0.15.
        float cycleLeft = std::max(0.0f, cycle - m_time);
        float step = std::min(t, cycleLeft);
        float end = m_time + step;
        m_emitCarry += rateOverTime * step;
        int n = takeWhole(m_emitCarry);
        while (m_nextBurst < sorted.size() && sorted[m_nextBurst].time <= end + 1e-6f)
            n += std::clamp(sorted[m_nextBurst++].count, 0, kMaxParticles - n);
        spawn(n);
        m_time = end;
        t -= step;
        // A one-shot leaves m_time at the end of the cycle, which isEmitting and the final check
        // below rely on. A looping system rewinds its burst index too, or its bursts would fire
        // once.
        if (m_time >= cycle - 1e-6f) {
            if (!looping) break;
            m_time = 0;
            m_nextBurst = 0;
        }
    }

    if (rateOverDistance > 0) {
        Vec3 pos = transform().position();
        if (m_havePrevPos && isEmitting()) {
            m_distanceCarry += Vec3::distance(pos, m_prevPos) * rateOverDistance;
            int n = takeWhole(m_distanceCarry);
            // Spread them along the path so a fast throw leaves an even trail.
            size_t first = m_particles.size();
            spawn(n);
            // With n = 3, f runs 0.25, 0.5, 0.75, placing the particles 75, 50 and 25 percent of
            // the way back to the previous position.
            if (simulationSpace == ParticleSpace::World)
                for (size_t i = first; i < m_particles.size(); ++i) {
                    float f = float(i - first + 1) / float(n + 1);
                    m_particles[i].position += (m_prevPos - pos) * (1 - f);
                }
        }
        // Recorded even while not emitting, so distance covered in the meantime is not owed later.
        m_prevPos = pos;
        m_havePrevPos = true;
    }

    // A finished one-shot stops once its last particle is gone.
    if (!looping && m_time >= cycle - 1e-6f && m_particles.empty()) m_playing = false;
}

void ParticleSystem::emitSprites(DrawList& out) const {
    for (const Particle& p : m_particles) {
        float life = clamp01(p.age / p.lifetime);
        ParticleSprite s;
        s.position = worldPoint(p.position);
        // Positions go through the full transform, but a sprite has a single size, so the x scale
        // stands for all axes; fabs below keeps mirrored objects visible.
        float scale = simulationSpace == ParticleSpace::Local ? transform().lossyScale().x : 1;
        s.size = p.size * (sizeStart + (sizeEnd - sizeStart) * life) * std::fabs(scale);
        s.color = p.color * Color::lerp(colorStart, colorEnd, life);
        s.rotation = p.rotation;
        s.shape = particleShape;
        if (s.size > 0 && s.color.a > 0.002f) out.particles.push_back(s);
    }
}

} // namespace eng
