#pragma once
// Runs the lifecycle of every live object: activation, the per-frame hooks in execution order,
// deferred destruction. One World exists per engine context; World::current() reaches it.
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include <functional>
#include <memory>

namespace eng {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    static World& current();
    static bool exists();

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

    Scene m_persistent{"DontDestroyOnLoad", this};
    std::unique_ptr<Scene> m_active;
    std::vector<Component*> m_live;         // dispatch list; null slots are removed components
    std::vector<Ref<Component>> m_pendingStart; // awaiting start()
    std::vector<Ref<Object>> m_destroyQueue;
    size_t m_liveCount = 0;
    uint64_t m_serial = 0;
    bool m_liveDirty = false; // unsorted or holding null slots
    int m_dispatching = 0;    // >0 while a phase walks m_live; no compaction then
};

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
