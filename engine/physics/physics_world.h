#pragma once
// The simulation of one engine context. Components enter it when enabled on an active object
// and leave it when disabled or destroyed. Each physics step:
//   1. structure: new or changed colliders, bodies and joints, layer and scale changes;
//   2. poses: kinematic bodies take their move targets or their transforms' poses, static colliders
//      and triggers follow their transforms, dynamic bodies moved by code are teleported;
//   3. the simulation step;
//   4. dynamic bodies write their poses to their transforms;
//   5. contact pairs and trigger overlaps are compared with the previous step.
// The messages of step 5 are delivered afterwards (deliverMessages), enters before exits, each
// list ordered by the two colliders' creation order.
//
// Messages go to every awakened component of the involved objects (disabled ones too), never to
// one destroyed or queued for destruction. Collisions are reported when at least one side is a
// dynamic body; trigger overlaps when at least one side has a body or is a controller. A collider
// that leaves the simulation drops its pairs without exit messages.
#include "engine/content/layers.h"
#include "engine/math/geometry.h"
#include "engine/physics/physics_types.h"
#include <array>
#include <memory>
#include <vector>

namespace eng {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void step(float dt);
    void deliverMessages();
    // Shows interpolated bodies between their last two poses; `alpha` in [0, 1] of a step past the last one.
    void interpolate(float alpha);

    Vec3 gravity() const;
    void setGravity(Vec3 g);

    // The layer collision matrix; the content's matrix replaces it when content loads.
    void setLayerMatrix(const Layers& layers);
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;
    bool layersCollide(int a, int b) const { return (m_layerMask[size_t(a)] >> b) & 1u; }
    uint32_t layerMask(int layer) const { return m_layerMask[size_t(layer)]; }

    bool queriesHitTriggers = true;

    bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, uint32_t layerMask = kAllLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = 1e30f,
                                       uint32_t layerMask = kAllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<Collider*>
    overlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The first collider a sphere swept from `origin` along `direction` touches.
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                    uint32_t layerMask = kAllLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Applies pending structure changes now (queries and controllers do this themselves).
    void sync();

    struct Stats {
        int bodies = 0, staticColliders = 0, triggers = 0, controllers = 0, joints = 0;
        int contactPairs = 0, triggerPairs = 0;
        uint64_t steps = 0;
    };
    Stats stats() const;

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
    std::array<uint32_t, 32> m_layerMask;
};

// Shorthands on the current engine's physics world.
PhysicsWorld& physics();
struct Physics {
    static Vec3 gravity() { return physics().gravity(); }
    static void setGravity(Vec3 g) { physics().setGravity(g); }
    static void ignoreLayerCollision(int a, int b, bool ignore = true) {
        physics().ignoreLayerCollision(a, b, ignore);
    }
    static bool getIgnoreLayerCollision(int a, int b) { return physics().getIgnoreLayerCollision(a, b); }
    static bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f,
                        uint32_t layerMask = kAllLayers,
                        QueryTriggerInteraction t = QueryTriggerInteraction::UseGlobal) {
        return physics().raycast(ray, hit, maxDistance, layerMask, t);
    }
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                        uint32_t layerMask = kAllLayers,
                        QueryTriggerInteraction t = QueryTriggerInteraction::UseGlobal) {
        return physics().raycast(Ray(origin, direction), hit, maxDistance, layerMask, t);
    }
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e30f,
                        uint32_t layerMask = kAllLayers,
                        QueryTriggerInteraction t = QueryTriggerInteraction::UseGlobal) {
        RaycastHit hit;
        return physics().raycast(Ray(origin, direction), hit, maxDistance, layerMask, t);
    }
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit>
    raycastAll(const Ray& ray, float maxDistance = 1e30f, uint32_t layerMask = kAllLayers,
               QueryTriggerInteraction t = QueryTriggerInteraction::UseGlobal) {
        return physics().raycastAll(ray, maxDistance, layerMask, t);
    }
    static std::vector<Collider*>
    overlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                  QueryTriggerInteraction t = QueryTriggerInteraction::UseGlobal) {
        return physics().overlapSphere(center, radius, layerMask, t);
    }
    static bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                           float maxDistance = 1e30f, uint32_t layerMask = kAllLayers,
                           QueryTriggerInteraction t = QueryTriggerInteraction::UseGlobal) {
        return physics().sphereCast(origin, radius, direction, hit, maxDistance, layerMask, t);
    }
};

} // namespace eng
