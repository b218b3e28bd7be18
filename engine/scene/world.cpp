/*
 * Drives components through awake, enable, start, per-frame hooks and destruction. Attaching a
 * tree links it into a scene, sets its active flags and wakes its components in execution order;
 * their first start() waits in a queue for runStarts(), and the hooks skip a component until then.
 * Callbacks may create or destroy objects at nearly any point, so the passes work on copies, on
 * Ref handles or on a list whose slots are nulled rather than removed. Queued destruction takes
 * effect in flushDestroyed().
 */
#include "engine/scene/world.h"
#include "engine/core/log.h"
#include <algorithm>
#include <atomic>

namespace eng {

// Set by the constructor and cleared by the destructor; current() and liveSystem() depend on it.
static World* s_current = nullptr;

// Hands out 0, 1, 2 and so on, one per call. systemSlot<T>() keeps its number in a static, so a
// type has the same index into m_systems in each World.
size_t detail::nextSystemSlot() {
    static size_t next = 0;
    return next++;
}

World::World() : m_active(std::make_unique<Scene>("", this)) {
    ENG_ASSERT(!s_current, "one World at a time: destroy the old engine context before making a new one");
    s_current = this;
}

World::~World() {
    // Runs while s_current is still set, so that onDisable() and onDestroy() can reach the world
    // through World::current().
    destroyAll();
    s_current = nullptr;
}

void World::destroyAll() {
    resetActiveScene("");
    // onDestroy() may create or move objects; repeat until both scenes are empty.
    while (!m_persistent.m_roots.empty() || !m_active->m_roots.empty()) {
        // A copy, because destroyTree() erases each root from the scene's own list.
        std::vector<SceneObject*> roots = m_persistent.m_roots;
        for (SceneObject* r : roots)
            destroyTree(r);
        resetActiveScene("");
    }
    m_destroyQueue.clear();
}

World& World::current() {
    ENG_ASSERT(s_current, "no World exists: create the engine context first");
    return *s_current;
}
bool World::exists() { return s_current != nullptr; }

// Returns a reference that stays valid with no World or no provided screen, by falling back to a
// static default.
const Screen& liveScreen() {
    static const Screen kNone;
    const Screen* s = liveSystem<const Screen>();
    return s ? *s : kNone;
}

// Lower m_order runs first, and equal orders run in registration sequence. Serials are unique
// within a World, so registered components have one definite order.
bool World::executesBefore(const Component* a, const Component* b) {
    return a->m_order != b->m_order ? a->m_order < b->m_order : a->m_serial < b->m_serial;
}

// The counter is shared by all worlds, so a list cached against one world's version can't match a
// version handed to another.
static uint64_t nextLiveVersion() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Appends even during a dispatch; the running loop fixed its end beforehand and won't reach the
// new slot. The dirty flag leaves sorting to the next sortLive().
void World::registerComponent(Component* c) {
    c->m_registered = true;
    c->m_serial = ++m_serial;
    c->m_liveIndex = m_live.size();
    m_live.push_back(c);
    ++m_liveCount;
    m_liveDirty = true;
    m_liveVersion = nextLiveVersion();
}

void World::unregisterComponent(Component* c) {
    if (!c->m_registered) return;
    c->m_registered = false;
    // Destroyed before its first update (destroyImmediate during the fixed steps): drop its start.
    if (c->m_startQueued) std::erase(m_pendingStart, c);
    // The slot is nulled rather than erased, so a loop walking m_live neither skips nor repeats a
    // component, and the m_liveIndex of the others stays right.
    m_live[c->m_liveIndex] = nullptr;
    --m_liveCount;
    m_liveDirty = true;
    m_liveVersion = nextLiveVersion();
}

void World::sortLive() {
    // While a phase walks the list, sorting would move components under its index. The dirty flag
    // survives, so the work happens at the first call after the walk.
    if (!m_liveDirty || m_dispatching) return;
    std::erase(m_live, nullptr);
    std::sort(m_live.begin(), m_live.end(), executesBefore);
    // Positions have moved, and unregisterComponent() finds its slot through m_liveIndex.
    for (size_t i = 0; i < m_live.size(); ++i)
        m_live[i]->m_liveIndex = i;
    m_liveDirty = false;
}

void World::enableComponent(Component* c) {
    // Set before the callback, so a disable from inside onEnable() is seen by disableComponent()
    // and gets its onDisable().
    c->m_onEnabledCalled = true;
    c->onEnable();
    // start() is owed once in a component's life: enabling again after it has started, or while it
    // is still queued, adds no second entry.
    if (!c->m_started && !c->m_startQueued) {
        c->m_startQueued = true;
        m_pendingStart.emplace_back(c);
    }
}

// The flag pairs the callbacks: onDisable() runs once for each onEnable(), and repeated calls do
// nothing.
void World::disableComponent(Component* c) {
    if (!c->m_onEnabledCalled) return;
    c->m_onEnabledCalled = false;
    c->onDisable();
}

void World::onActivated(SceneObject* obj) {
    // Index loop: awake() may add components to this object.
    for (size_t i = 0; i < obj->m_components.size(); ++i) {
        Component* c = obj->m_components[i].get();
        // Checked on every pass because an earlier awake() or onEnable() may have deactivated the
        // object; the remaining components then stay unawakened.
        if (!obj->m_activeInHierarchy) return;
        if (!c->m_awakened) {
            c->m_awakened = true;
            c->awake();
        }
        if (c->m_enabled && obj->m_activeInHierarchy && !c->m_onEnabledCalled) enableComponent(c);
    }
}

void World::onDeactivated(SceneObject* obj) {
    for (size_t i = 0; i < obj->m_components.size(); ++i)
        disableComponent(obj->m_components[i].get());
}

// Collects the components of active objects across all the given roots, sorts them together, then
// takes each through awake() and onEnable() before the next. One component's onEnable() can
// therefore run before a later component's awake().
void World::activateTree(const std::vector<SceneObject*>& roots) {
    // Flags first, silently, so every object of the tree reads as active during the awake pass.
    std::vector<Ref<Component>> order;
    std::vector<Component*> raw;
    std::function<void(SceneObject*, bool)> walk = [&](SceneObject* o, bool parentActive) {
        o->m_activeInHierarchy = parentActive && o->m_activeSelf;
        if (o->m_activeInHierarchy)
            for (auto& c : o->m_components)
                raw.push_back(c.get());
        for (Transform* ch : o->m_transform.children())
            walk(ch->object(), o->m_activeInHierarchy);
    };
    for (SceneObject* r : roots) {
        // A root placed under a parent inherits that parent's activity; a scene root counts as
        // having an active parent.
        Transform* p = r->m_transform.parent();
        walk(r, p ? p->object()->m_activeInHierarchy : true);
    }
    std::stable_sort(raw.begin(), raw.end(), executesBefore);
    order.reserve(raw.size());
    // Handles replace the raw pointers before any callback runs, as an awake() may destroy
    // components later in the order.
    for (Component* c : raw)
        order.emplace_back(c);
    for (Ref<Component>& ref : order) {
        Component* c = ref.get();
        if (!c || !c->m_object->m_activeInHierarchy) continue;
        if (!c->m_awakened) {
            c->m_awakened = true;
            c->awake();
        }
        // Activity is read again because awake() itself may have switched the object off.
        if (c->m_enabled && c->m_object->m_activeInHierarchy && !c->m_onEnabledCalled) enableComponent(c);
    }
}

void World::attach(SceneObject* root, Transform* parent) {
    if (!ENG_CHECK(!root->m_scene && !root->m_transform.parent(), "attach() takes a detached root object"))
        return;
    if (!ENG_CHECK(!parent || parent->object()->m_scene,
                   "attach() under a detached parent: attach the parent first"))
        return;
    Scene* scene;
    if (parent) {
        root->m_transform.m_parent = parent;
        parent->m_children.push_back(&root->m_transform);
        scene = parent->object()->m_scene;
    } else {
        scene = m_active.get();
        scene->m_roots.push_back(root);
    }
    // A transform already marked dirty would end markDirty() at once, so the flag is cleared to
    // force the mark under the new parent.
    root->m_transform.m_dirty = false;
    root->m_transform.markDirty();
    // The scene is set before activation, so that awake() finds the object already in it.
    root->setSceneRecursive(scene);
    activateTree({root});
}

void World::attachRoots(const std::vector<SceneObject*>& roots) {
    for (SceneObject* r : roots) {
        if (!ENG_CHECK(!r->m_scene && !r->m_transform.parent(), "attachRoots() takes detached root objects"))
            continue;
        m_active->m_roots.push_back(r);
        r->setSceneRecursive(m_active.get());
    }
    activateTree(roots);
}

// Moves the whole tree, whichever member was passed, since a tree shares one scene. A detached
// tree is refused with a warning.
void World::dontDestroyOnLoad(SceneObject* obj) {
    SceneObject* root = obj->m_transform.root()->object();
    if (root->m_scene == &m_persistent) return;
    if (!root->m_scene) {
        log::warning("dontDestroyOnLoad: '%s' is not in a scene", root->name.c_str());
        return;
    }
    std::erase(root->m_scene->m_roots, root);
    m_persistent.m_roots.push_back(root);
    root->setSceneRecursive(&m_persistent);
}

void World::resetActiveScene(const std::string& name) {
    std::vector<SceneObject*> roots = m_active->m_roots;
    for (SceneObject* r : roots)
        destroyTree(r);
    m_active = std::make_unique<Scene>(name, this);
}

void World::destroy(SceneObject* obj) {
    // An object already queued or in its teardown is ignored, so calling destroy() on it from its
    // own onDestroy() does no harm.
    if (!obj || obj->m_destroyQueued || obj->m_dying) return;
    // Detached objects have no lifecycle to wait for and go at once.
    if (!obj->m_scene) {
        destroyImmediate(obj);
        return;
    }
    obj->m_destroyQueued = true;
    m_destroyQueue.emplace_back(obj);
}

void World::destroy(Component* c) {
    if (!c || c->m_destroyQueued) return;
    c->m_destroyQueued = true;
    m_destroyQueue.emplace_back(c);
}

void World::destroyImmediate(SceneObject* obj) {
    if (!obj || obj->m_dying) return;
    destroyTree(obj);
}

void World::destroyImmediate(Component* c) {
    if (!c) return;
    SceneObject* o = c->m_object;
    // An unregistered component gets no callbacks and is just removed from its object. For a
    // registered one onDisable() comes before onDestroy(), and onDestroy() runs only if awake()
    // did.
    if (c->m_registered) {
        disableComponent(c);
        if (c->m_awakened) c->onDestroy();
        unregisterComponent(c);
    }
    auto& v = o->m_components;
    // Searched for after the callbacks, which may have added or removed components. Erasing the
    // entry frees the component, so c is dead from here.
    auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
    if (it != v.end()) v.erase(it);
}

// Leaves the pose unmarked, which suits its use in destroyTree(), where the object is deleted
// next.
void World::detachFromParent(SceneObject* obj) {
    if (Transform* p = obj->m_transform.parent()) {
        p->detachChild(&obj->m_transform);
        obj->m_transform.m_parent = nullptr;
    } else if (obj->m_scene) {
        std::erase(obj->m_scene->m_roots, obj);
    }
}

// Runs the closing callbacks children first and deletes nothing, so a parent's onDestroy() can
// still read its children.
void World::tearDown(SceneObject* obj) {
    obj->m_dying = true;
    // Copied because a callback may reparent a child and change the list during the walk.
    std::vector<Transform*> kids = obj->m_transform.children();
    for (Transform* k : kids)
        tearDown(k->object());
    for (size_t i = 0; i < obj->m_components.size(); ++i) {
        Component* c = obj->m_components[i].get();
        if (!c->m_registered) continue;
        disableComponent(c);
        if (c->m_awakened) c->onDestroy();
    }
}

// The order matters: callbacks run while the tree is still linked and in its scene, then it is
// unlinked so that no list keeps a pointer to it, then freed.
void World::destroyTree(SceneObject* obj) {
    obj->m_dying = true;
    tearDown(obj);
    detachFromParent(obj);
    delete obj;
}

void World::flushDestroyed() {
    while (!m_destroyQueue.empty()) {
        std::vector<Ref<Object>> batch;
        // Swapping leaves the queue empty for destroy() calls made by the callbacks; the outer
        // loop handles those in this same flush.
        batch.swap(m_destroyQueue);
        for (Ref<Object>& r : batch) {
            Object* o = r.get();
            // Null when something earlier in the batch already destroyed it.
            if (!o) continue;
            if (auto* so = dynamic_cast<SceneObject*>(o)) {
                if (!so->m_dying) destroyTree(so);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                destroyImmediate(c);
            }
        }
    }
}

void World::runStarts() {
    if (m_pendingStart.empty()) return;
    std::vector<Component*> raw;
    for (Ref<Component>& r : m_pendingStart)
        if (Component* c = r.get()) raw.push_back(c);
    // Emptied before any start() runs, so components enabled by a start() wait for the next
    // runStarts().
    m_pendingStart.clear();
    std::stable_sort(raw.begin(), raw.end(), executesBefore);
    // Handles again: a start() may destroy components that are due to start after it.
    std::vector<Ref<Component>> batch(raw.begin(), raw.end());
    for (Ref<Component>& r : batch) {
        Component* c = r.get();
        if (!c) continue;
        // Cleared even if start() is then skipped. A component disabled before its start thus
        // loses its place, and enabling it again queues it anew.
        c->m_startQueued = false;
        if (!c->m_started && c->m_onEnabledCalled) {
            c->m_started = true;
            c->start();
        }
    }
}

// The end n is fixed up front, so components added by a hook wait for a later phase, while the
// null check skips those removed on the way. m_dispatching is a count rather than a flag, so a
// walk nested inside a hook doesn't allow compaction when it ends.
#define ENG_DISPATCH(hook)                                                                                   \
    sortLive();                                                                                              \
    ++m_dispatching;                                                                                         \
    for (size_t i = 0, n = m_live.size(); i < n; ++i) {                                                      \
        Component* c = m_live[i];                                                                            \
        if (c && c->m_started && c->m_onEnabledCalled) c->hook();                                            \
    }                                                                                                        \
    --m_dispatching;

void World::runFixedUpdate() { ENG_DISPATCH(fixedUpdate) }
void World::runUpdate() { ENG_DISPATCH(update) }
void World::runLateUpdate() { ENG_DISPATCH(lateUpdate) }

// Unlike the frame hooks, this also visits components that are disabled or not yet started; fn has
// to filter them if it cares.
void World::forEachLive(const std::function<void(Component*)>& fn) {
    sortLive();
    ++m_dispatching;
    for (size_t i = 0, n = m_live.size(); i < n; ++i)
        if (Component* c = m_live[i]) fn(c);
    --m_dispatching;
}

} // namespace eng
