// Contacts: which pairs may touch, their materials, the enter and exit pairs of each step, and the
// delivery of the messages.
#include "engine/physics/bullet/bullet_world.h"
#include "engine/scene/scene_object.h"
#include <algorithm>
#include <utility>

namespace eng {

// Pair rules

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Proxies carry their layer bit and the layers they collide with (nothing when switched off).
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    Actor* a = actorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    Actor* b = actorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    // Two loose colliders both have a null attached, so the null test keeps them from passing as
    // parts of the same body.
    if (a->attached && a->attached == b->attached) return false; // parts of one body
    bool trigger = a->kind == ActorKind::Trigger || b->kind == ActorKind::Trigger;
    auto moving = [](const Actor* x) { return x->attached != nullptr || x->kind == ActorKind::Controller; };
    // A trigger pair needs a side that can move: a body, kinematic ones included, a trigger
    // attached to a body, or a controller. A free trigger overlapping a wall is rejected here and
    // so never yields a message.
    if (trigger) return moving(a) || moving(b);
    // Solid pairs need a dynamic side because nothing else reacts to contacts. Two kinematic
    // bodies make no pair, nor do a controller and a wall; controllers find walls through sweeps
    // instead.
    return a->isDynamic() || b->isDynamic();
}

bool phys::contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                        const btCollisionObjectWrapper* w1, int, int index1) {
    ColliderEntry* e0 = entryOf(actorOf(w0->getCollisionObject()), index0);
    ColliderEntry* e1 = entryOf(actorOf(w1->getCollisionObject()), index1);
    if (!e0 || !e1) return false;
    // Whether the contact slides matters only to a side whose static and dynamic frictions differ.
    bool resting = false;
    if (e0->staticFriction != e0->dynamicFriction || e1->staticFriction != e1->dynamicFriction) {
        btVector3 v0(0, 0, 0), v1(0, 0, 0);
        if (auto* r0 = btRigidBody::upcast(w0->getCollisionObject()))
            v0 = r0->getVelocityInLocalPoint(cp.getPositionWorldOnA() - r0->getCenterOfMassPosition());
        if (auto* r1 = btRigidBody::upcast(w1->getCollisionObject()))
            v1 = r1->getVelocityInLocalPoint(cp.getPositionWorldOnB() - r1->getCenterOfMassPosition());
        btVector3 rel = v0 - v1;
        btVector3 tangential = rel - cp.m_normalWorldOnB * rel.dot(cp.m_normalWorldOnB);
        resting = tangential.length2() < kStaticFrictionSpeed * kStaticFrictionSpeed;
    }
    float f0 = resting ? e0->staticFriction : e0->dynamicFriction;
    float f1 = resting ? e1->staticFriction : e1->dynamicFriction;
    cp.m_combinedFriction = PhysicMaterial::combine(f0, e0->frictionCombine, f1, e1->frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::combine(e0->bounce, e0->bounceCombine, e1->bounce, e1->bounceCombine);
    return true;
}


// Reports the speed before the impact. By the time contacts are collected the solver has already
// changed the body's velocity, so the value saved by prestep() is used.
static Vec3 velocityOf(const ColliderEntry* e, const Actor* a) {
    if (e->body) return e->body->preStepVelocity;
    if (a && a->kind == ActorKind::Controller) return static_cast<CharacterController*>(e->c)->velocity();
    return Vec3::zero();
}

// Sorts touches by pair, keeping the order found within a pair: a radix sort over the bytes of the
// two serials, least significant first, each pass stable. Serials are small numbers, so only the
// few bytes that differ between records take a pass; a comparison sort cost several times more.
// A few records are sorted by insertion, which costs less than a pass's counting.
static void sortByPair(std::vector<TouchRecord>& touches, std::vector<TouchRecord>& scratch) {
    if (touches.size() < 32) {
        auto before = [](const TouchRecord& x, const TouchRecord& y) {
            return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
        };
        for (size_t i = 1; i < touches.size(); ++i)
            for (size_t j = i; j > 0 && before(touches[j], touches[j - 1]); --j)
                std::swap(touches[j], touches[j - 1]);
        return;
    }
    uint64_t loDiffer = 0, hiDiffer = 0;
    for (const TouchRecord& t : touches) {
        loDiffer |= t.lo ^ touches[0].lo;
        hiDiffer |= t.hi ^ touches[0].hi;
    }
    scratch.resize(touches.size());
    for (int pass = 0; pass < 16; ++pass) {
        const bool ofLo = pass >= 8;
        const int shift = 8 * (pass % 8);
        if ((((ofLo ? loDiffer : hiDiffer) >> shift) & 0xff) == 0) continue;
        auto digit = [&](const TouchRecord& t) { return size_t(((ofLo ? t.lo : t.hi) >> shift) & 0xff); };
        uint32_t start[256] = {};
        for (const TouchRecord& t : touches)
            ++start[digit(t)];
        uint32_t sum = 0;
        for (uint32_t& c : start)
            sum += std::exchange(c, sum);
        for (const TouchRecord& t : touches)
            scratch[start[digit(t)]++] = t;
        touches.swap(scratch);
    }
}

// Each touch of a pair that touched before only marks it seen; the touches of new pairs are sorted
// (few but on the steps where much lands at once) and open their pairs. The step's enter and exit
// messages are queued in the order of the pairs' serials, as a diff of two sorted lists gives them.
void PhysicsWorld::Impl::collectContacts() {
    const uint64_t stamp = steps + 1;
    entering.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (!np) continue;
        Actor* a0 = actorOf(m->getBody0());
        Actor* a1 = actorOf(m->getBody1());
        if (!a0 || !a1) continue;
        bool trigger = a0->kind == ActorKind::Trigger || a1->kind == ActorKind::Trigger;
        bool perPoint = a0->isCompound || a1->isCompound;
        for (int p = 0; p < np; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > kContactOffset) continue;
            ColliderEntry* e0 = entryOf(a0, pt.m_index0);
            ColliderEntry* e1 = entryOf(a1, pt.m_index1);
            if (!e0 || !e1 || e0 == e1) continue;
            bool aIs0 = e0->serial < e1->serial;
            uint64_t lo = aIs0 ? e0->serial : e1->serial;
            uint64_t hi = aIs0 ? e1->serial : e0->serial;
            if (PairRecord* known = pairs.find(lo, hi))
                known->seen = stamp;
            else
                entering.push_back({lo, hi, aIs0 ? e0 : e1, aIs0 ? e1 : e0, m, perPoint ? p : -1, aIs0, trigger});
            if (!perPoint) break;
        }
    }

    leaving.clear();
    for (size_t i = pairs.size(); i-- > 0;) {
        const PairRecord& old = pairs.records()[i];
        if (old.seen == stamp) continue;
        // A collider that left the simulation takes its pairs with it, silently.
        Collider* a = old.a.get();
        Collider* b = old.b.get();
        ColliderEntry* ea = a ? Access::entry(a) : nullptr;
        ColliderEntry* eb = b ? Access::entry(b) : nullptr;
        if (ea && eb) {
            PhysicsEvent ev;
            ev.type = old.trigger ? EventType::TriggerExit : EventType::CollisionExit;
            ev.a = old.a;
            ev.b = old.b;
            ev.bodyA = ea->body ? ea->body->rb : nullptr;
            ev.bodyB = eb->body ? eb->body->rb : nullptr;
            leaving.emplace_back(PairKey{old.lo, old.hi}, std::move(ev));
        }
        pairs.erase(i);
    }
    std::sort(leaving.begin(), leaving.end(), [](auto& x, auto& y) { return x.first < y.first; });

    sortByPair(entering, touchScratch);
    size_t li = 0;
    for (size_t i = 0; i < entering.size();) {
        size_t j = i + 1;
        while (j < entering.size() && entering[j].lo == entering[i].lo && entering[j].hi == entering[i].hi)
            ++j;
        const TouchRecord& t = entering[i];
        for (; li < leaving.size() && leaving[li].first < PairKey{t.lo, t.hi}; ++li)
            events.push_back(std::move(leaving[li].second));
        PairRecord rec;
        rec.lo = t.lo;
        rec.hi = t.hi;
        rec.a = t.a->ref;
        rec.b = t.b->ref;
        rec.trigger = t.trigger;
        rec.seen = stamp;
        PhysicsEvent ev;
        ev.type = t.trigger ? EventType::TriggerEnter : EventType::CollisionEnter;
        ev.a = rec.a;
        ev.b = rec.b;
        ev.bodyA = t.a->body ? t.a->body->rb : nullptr;
        ev.bodyB = t.b->body ? t.b->body->rb : nullptr;
        if (!t.trigger) {
            ev.velA = velocityOf(t.a, t.a->loose ? t.a->loose : static_cast<Actor*>(t.a->body));
            ev.velB = velocityOf(t.b, t.b->loose ? t.b->loose : static_cast<Actor*>(t.b->body));
            for (size_t k = i; k < j; ++k) {
                const TouchRecord& tk = entering[k];
                int from = tk.point < 0 ? 0 : tk.point;
                int to = tk.point < 0 ? tk.manifold->getNumContacts() : tk.point + 1;
                for (int p = from; p < to; ++p) {
                    const btManifoldPoint& pt = tk.manifold->getContactPoint(p);
                    if (pt.getDistance() > kContactOffset) continue;
                    ContactPoint cp;
                    cp.point = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                    // Bullet's normal points from body1 to body0.
                    Vec3 nrm = fromBt(pt.m_normalWorldOnB);
                    cp.normal = tk.aIsBody0 ? nrm : -nrm;
                    cp.separation = float(pt.getDistance());
                    cp.thisCollider = t.a->c;
                    cp.otherCollider = t.b->c;
                    ev.contacts.push_back(cp);
                }
            }
        }
        events.push_back(std::move(ev));
        pairs.insert(std::move(rec));
        i = j;
    }
    for (; li < leaving.size(); ++li)
        events.push_back(std::move(leaving[li].second));
}


namespace {
// Calls fn on every awakened component of the object that is not going away.
template <class Fn> void sendTo(SceneObject* obj, Fn&& fn) {
    if (!obj || obj->isDestroying() || !obj->activeInHierarchy()) return;
    // Handlers may destroy the object or change its component list, so the targets are copied
    // first and looked up again before each call.
    Ref<SceneObject> keep(obj);
    std::vector<Ref<Component>> targets;
    targets.reserve(obj->components().size());
    for (auto& c : obj->components())
        targets.emplace_back(c.get());
    for (Ref<Component>& r : targets) {
        if (!keep || keep->isDestroying() || !keep->activeInHierarchy()) return;
        Component* c = r.get();
        if (c && c->awakened() && !c->isDestroying()) fn(*c);
    }
}

// The objects a message for collider `c` goes to: its own and its body's.
template <class Fn> void sendToSide(Collider* c, Rigidbody* body, Fn&& fn) {
    // Taken before the first handler runs, since that handler may destroy the body and its object.
    Ref<SceneObject> bodyObj(body ? body->object() : nullptr);
    SceneObject* own = c->object();
    sendTo(own, fn);
    // A collider sitting on the body's own object would otherwise get the message twice.
    if (SceneObject* bo = bodyObj.get(); bo && bo != own) sendTo(bo, fn);
}
} // namespace

void PhysicsWorld::Impl::deliver() {
    std::vector<PhysicsEvent> batch;
    // Swapping empties the queue first, so events added while handlers run wait for the next
    // delivery.
    batch.swap(events);
    for (PhysicsEvent& ev : batch) {
        Collider* a = ev.a.get();
        Collider* b = ev.b.get();
        if (!a || !b) continue;
        Rigidbody* ra = ev.bodyA.get();
        Rigidbody* rb = ev.bodyB.get();
        switch (ev.type) {
        case EventType::TriggerEnter:
        case EventType::TriggerExit: {
            bool enter = ev.type == EventType::TriggerEnter;
            sendToSide(a, ra, [&](Component& c) {
                if (Collider* other = ev.b.get()) enter ? c.onTriggerEnter(*other) : c.onTriggerExit(*other);
            });
            // The handlers on side a may have destroyed either collider, so both are looked up
            // again before side b is told.
            if (!(a = ev.a.get()) || !(b = ev.b.get())) break;
            sendToSide(b, ev.bodyB.get(), [&](Component& c) {
                if (Collider* other = ev.a.get()) enter ? c.onTriggerEnter(*other) : c.onTriggerExit(*other);
            });
            break;
        }
        case EventType::CollisionEnter:
        case EventType::CollisionExit: {
            bool enter = ev.type == EventType::CollisionEnter;
            Collision ca;
            ca.collider = b;
            ca.rigidbody = rb;
            ca.relativeVelocity = ev.velB - ev.velA;
            ca.contacts = ev.contacts;
            sendToSide(a, ra, [&](Component& c) {
                if (!ev.b.get()) return;
                enter ? c.onCollisionEnter(ca) : c.onCollisionExit(ca);
            });
            if (!(a = ev.a.get()) || !(b = ev.b.get())) break;
            Collision cb;
            cb.collider = a;
            cb.rigidbody = ev.bodyA.get();
            cb.relativeVelocity = ev.velA - ev.velB;
            cb.contacts = std::move(ev.contacts);
            // Side b gets the mirrored view: normals flipped and the two colliders exchanged.
            for (ContactPoint& p : cb.contacts) {
                p.normal = -p.normal;
                std::swap(p.thisCollider, p.otherCollider);
            }
            sendToSide(b, ev.bodyB.get(), [&](Component& c) {
                if (!ev.a.get()) return;
                enter ? c.onCollisionEnter(cb) : c.onCollisionExit(cb);
            });
            break;
        }
        }
    }
}

} // namespace eng
