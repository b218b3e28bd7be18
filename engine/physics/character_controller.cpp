#include "engine/physics/character_controller.h"
#include "engine/core/time.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include <algorithm>
#include <cmath>

namespace eng {

ENG_COMPONENT(CharacterController, 0);

void CharacterController::reflect(ComponentReflector& r) {
    // A controller is never a trigger and has no material of its own: only its capsule is authored.
    r.field("center", &CharacterController::m_center)
        .field("radius", &CharacterController::m_radius)
        .atLeast(0)
        .field("height", &CharacterController::m_height)
        .atLeast(0)
        .field("skinWidth", &CharacterController::m_skinWidth)
        .atLeast(0)
        .field("stepOffset", &CharacterController::m_stepOffset)
        .atLeast(0)
        .field("slopeLimit", &CharacterController::m_slopeLimit)
        .range(0, 180)
        .field("minMoveDistance", &CharacterController::m_minMoveDistance)
        .atLeast(0);
}

void CharacterController::setRadius(float r) {
    m_radius = r;
    shapeChanged();
}
void CharacterController::setHeight(float h) {
    m_height = h;
    shapeChanged();
}
void CharacterController::setDetectCollisions(bool on) {
    if (on == m_detectCollisions) return;
    m_detectCollisions = on;
    shapeChanged();
}

void CharacterController::worldSize(float& radius, float& height) const {
    Vec3 s = transform().lossyScale();
    float cross = std::max(std::fabs(s.x), std::fabs(s.z));
    radius = m_radius * cross;
    height = std::max(m_height * std::fabs(s.y), 2 * radius);
}

Vec3 CharacterController::worldCenter() const {
    const Transform& t = transform();
    return t.position() + t.rotation() * Vec3::scale(center(), t.lossyScale());
}

Bounds CharacterController::bounds() const {
    float r, h;
    worldSize(r, h);
    return Bounds(worldCenter(), Vec3{2 * r, h, 2 * r});
}

namespace {
struct MoveState {
    const phys::ControllerQuery& query;
    Vec3 pos; // capsule centre
    float skin;
    float walkableCos;
    CollisionFlags flags = CollisionFlags::None;
    // The first touch of each collider, in touch order, with the direction and length of the pass
    // that made it: a walk into a body reads as a walk, though a pull to the ground rides along.
    struct Touch {
        phys::SweepHit hit;
        Vec3 dir;
        float length;
    };
    std::vector<Touch> hits;

    void record(const phys::SweepHit& h, Vec3 dir, float length) {
        for (auto& o : hits)
            if (o.hit.collider == h.collider) return;
        hits.push_back({h, dir, length});
    }

    // Moves along `delta` until something blocks; returns the part of delta left over and the hit.
    Vec3 sweep(Vec3 delta, phys::SweepHit* out) {
        float len = delta.length();
        if (len < 1e-6f) return Vec3::zero();
        Vec3 dir = delta / len;
        phys::SweepHit h;
        if (!phys::sweepController(query, pos, delta, h)) {
            pos += delta;
            return Vec3::zero();
        }
        // Stop a skin's width short of the surface, measured along its normal.
        float approach = std::max(-Vec3::dot(dir, h.normal), 0.1f);
        float travel = std::clamp(h.distance - skin / approach, 0.0f, len);
        pos += dir * travel;
        record(h, dir, len);
        if (out) *out = h;
        return dir * (len - travel);
    }

    void upPass(Vec3 delta) {
        phys::SweepHit h{};
        h.collider = nullptr;
        sweep(delta, &h);
        if (h.collider && h.normal.y < -0.1f) flags = flags | CollisionFlags::Above;
    }

    void sidePass(Vec3 delta) {
        Vec3 start = delta;
        for (int iter = 0; iter < 4 && delta.sqrLength() > 1e-10f; ++iter) {
            phys::SweepHit h{};
            Vec3 left = sweep(delta, &h);
            if (!h.collider) break;
            Vec3 n = h.normal;
            if (n.y > walkableCos) {
                // Walkable ground in the way (a slope): slide up along it.
            } else {
                flags = flags | CollisionFlags::Sides;
                // Steep surfaces are walls: never climb them.
                n.y = 0;
                n = n.normalized();
                if (n == Vec3::zero()) break;
            }
            delta = Vec3::projectOnPlane(left, n);
            // Never turn back against the requested direction.
            if (Vec3::dot(delta, start) <= 0) break;
        }
    }

    bool downPass(Vec3 delta) {
        phys::SweepHit h{};
        sweep(delta, &h);
        if (!h.collider) return false;
        if (h.normal.y > 0.1f)
            flags = flags | CollisionFlags::Below;
        else
            flags = flags | CollisionFlags::Sides;
        return true;
    }
};
} // namespace

// The time this call stands for: a physics step inside one, else the frame; 0 without a clock.
static float stepSeconds() {
    const Time* clock = liveSystem<Time>();
    return clock ? (clock->inFixedStep ? clock->fixedDeltaTime : clock->deltaTime) : 0;
}

CollisionFlags CharacterController::move(Vec3 motion) {
    Transform& t = transform();
    float dt = stepSeconds();
    if (!isActiveAndEnabled()) return CollisionFlags::None; // a switched-off controller stays put
    if (!inSimulation()) {
        // No physics world (tools, bare scene tests): move without collisions.
        t.setPosition(t.position() + motion);
        m_velocity = dt > 0 ? motion / dt : Vec3::zero();
        return CollisionFlags::None;
    }
    if (motion.length() < m_minMoveDistance) {
        m_velocity = Vec3::zero();
        return m_flags;
    }
    float r, h;
    worldSize(r, h);
    Vec3 start = worldCenter();
    const phys::ControllerQuery query = phys::controllerQuery(*this);
    MoveState s{query, start, std::max(m_skinWidth, 0.001f), std::cos(m_slopeLimit * 3.14159265f / 180.0f),
                {},    {}};
    s.pos = phys::depenetrateController(query, s.pos);

    Vec3 up{0, std::max(motion.y, 0.0f), 0};
    Vec3 side{motion.x, 0, motion.z};
    Vec3 down{0, std::min(motion.y, 0.0f), 0};
    // Stepping: lift by the step offset before the side move and put it back after.
    float stepUp = (m_grounded && side.sqrLength() > 1e-12f) ? std::min(m_stepOffset, h) : 0;
    float before = s.pos.y;
    s.upPass(up + Vec3{0, stepUp, 0});
    float lifted = std::max(0.0f, s.pos.y - before - up.y);
    s.sidePass(side);
    s.downPass(down - Vec3{0, lifted, 0});

    Vec3 moved = s.pos - start;
    t.setPosition(t.position() + moved);
    phys::placeController(query, *this, worldCenter());
    m_flags = s.flags;
    m_grounded = any(s.flags & CollisionFlags::Below);
    m_velocity = dt > 0 ? moved / dt : Vec3::zero();

    if (!s.hits.empty()) {
        Ref<CharacterController> self(this);
        std::vector<std::pair<Ref<Collider>, MoveState::Touch>> hits;
        for (auto& touch : s.hits)
            hits.emplace_back(touch.hit.collider, touch);
        for (auto& [ref, touch] : hits) {
            Collider* c = ref.get();
            if (!self || !c) continue;
            ControllerColliderHit msg;
            msg.controller = this;
            msg.collider = c;
            msg.rigidbody = c->attachedRigidbody();
            msg.point = touch.hit.point;
            msg.normal = touch.hit.normal;
            msg.moveDirection = touch.dir;
            msg.moveLength = touch.length;
            SceneObject* obj = object();
            std::vector<Ref<Component>> targets;
            for (auto& comp : obj->components())
                targets.emplace_back(comp.get());
            for (auto& tr : targets) {
                Component* comp = tr.get();
                if (!self || !ref) break;
                if (comp && comp->awakened() && !comp->isDestroying()) comp->onControllerColliderHit(msg);
            }
        }
    }
    return m_flags;
}

bool CharacterController::simpleMove(Vec3 speed) {
    float dt = stepSeconds();
    const PhysicsWorld* world = liveSystem<PhysicsWorld>();
    Vec3 g = world ? world->gravity() : Vec3{0, -9.81f, 0};
    // Gravity builds up while airborne, like the body of a falling character.
    m_fallSpeed = m_grounded ? g * dt : m_fallSpeed + g * dt;
    move(Vec3{speed.x, 0, speed.z} * dt + m_fallSpeed * dt);
    return m_grounded;
}

} // namespace eng
