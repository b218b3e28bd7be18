#pragma once
// Runs the lifecycle of every live object: activation, the per-frame hooks in execution order,
// deferred destruction. One World exists per engine context; World::current() reaches it.
//
// Components reach the engine's subsystems (the physics world, the interface's event system, the
// clock, the screen, ...) through their world: the engine context provides each one at start-up,
// and this layer never names their types.
#include "engine/core/screen.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include <functional>
#include <memory>
#include <type_traits>

namespace eng {

namespace detail {
size_t nextSystemSlot();
template <class T> size_t systemSlot() {
    static const size_t slot = nextSystemSlot();
    return slot;
}
} // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    static World& current();
    static bool exists();

    // The subsystem of type T (const T for a read-only one), or null when none was provided;
    // provide(nullptr) withdraws it.
    template <class T> void provide(T* system) {
        size_t slot = detail::systemSlot<std::remove_cv_t<T>>();
        if (m_systems.size() <= slot) m_systems.resize(slot + 1, nullptr);
        m_systems[slot] = const_cast<std::remove_cv_t<T>*>(system);
    }
    template <class T> T* system() const {
        size_t slot = detail::systemSlot<std::remove_cv_t<T>>();
        return slot < m_systems.size() ? static_cast<T*>(m_systems[slot]) : nullptr;
    }
    void withdrawSystems() { m_systems.clear(); }

    Scene& activeScene() { return *m_active; }
    Scene& persistentScene() { return m_persistent; }
    // Replaces the active scene with an empty one of this name; the old scene's objects are
    // destroyed now (onDisable, onDestroy, children first). Persistent objects stay.
    void resetActiveScene(const std::string& name);

    // Puts a detached tree into a scene (as a root, or under `parent` and in its scene) and
    // activates it: awake() in execution order, onEnable(), start() queued for the next update.
    void attach(SceneObject* root, Transform* parent = nullptr);
    // Attaches several roots to the active scene and activates them together in one pass.
    void attachRoots(const std::vector<SceneObject*>& roots);
    void dontDestroyOnLoad(SceneObject* root);
    // Destroys every object of both scenes, survivors included (engine shut-down).
    void destroyAll();

    void destroy(SceneObject* obj);
    void destroy(Component* c);
    void destroyImmediate(SceneObject* obj);
    void destroyImmediate(Component* c);

    // Frame phases, called by the frame loop.
    void runFixedUpdate();
    void runStarts();
    void runUpdate();
    void runLateUpdate();
    void flushDestroyed();

    template <class T> T* findObjectOfType() {
        for (Component* c : m_live)
            if (c && c->isActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) {
        sortLive();
        std::vector<T*> out;
        for (Component* c : m_live)
            if (c && (includeInactive || c->isActiveAndEnabled()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // Calls fn for every live component in execution order (for engine systems).
    void forEachLive(const std::function<void(Component*)>& fn);
    size_t liveComponentCount() const { return m_liveCount; }
    // Changes whenever a component joins or leaves the live list, and is never the same in two
    // worlds, so systems can keep their own lists of components and rebuild them only then.
    uint64_t liveVersion() const { return m_liveVersion; }

private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    void activateTree(const std::vector<SceneObject*>& roots);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void onActivated(SceneObject* obj);   // became active in hierarchy
    void onDeactivated(SceneObject* obj); // stopped being active in hierarchy
    void destroyTree(SceneObject* obj);
    void tearDown(SceneObject* obj);
    void sortLive();
    static bool executesBefore(const Component* a, const Component* b);
    void detachFromParent(SceneObject* obj);

    std::vector<void*> m_systems; // by detail::systemSlot
    Scene m_persistent{"DontDestroyOnLoad", this};
    std::unique_ptr<Scene> m_active;
    std::vector<Component*> m_live;         // dispatch list; null slots are removed components
    std::vector<Ref<Component>> m_pendingStart; // awaiting start()
    std::vector<Ref<Object>> m_destroyQueue;
    size_t m_liveCount = 0;
    uint64_t m_serial = 0;
    uint64_t m_liveVersion = 0;
    bool m_liveDirty = false; // unsorted or holding null slots
    int m_dispatching = 0;    // >0 while a phase walks m_live; no compaction then
};

// The running engine's subsystem of type T, or null (no world, or none provided).
template <class T> T* liveSystem() { return World::exists() ? World::current().system<T>() : nullptr; }
// The running engine's screen; the default screen when none runs (tools, bare scene tests).
const Screen& liveScreen();

// Shorthands on the current world.
inline void destroy(SceneObject* o) { World::current().destroy(o); }
inline void destroy(Component* c) { World::current().destroy(c); }
inline void destroyImmediate(SceneObject* o) { World::current().destroyImmediate(o); }
inline void destroyImmediate(Component* c) { World::current().destroyImmediate(c); }
inline void dontDestroyOnLoad(SceneObject* o) { World::current().dontDestroyOnLoad(o); }
template <class T> T* findObjectOfType() { return World::current().findObjectOfType<T>(); }
template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) {
    return World::current().findObjectsOfType<T>(includeInactive);
}

} // namespace eng
