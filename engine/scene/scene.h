#pragma once
// A set of root objects loaded together. The World holds the active scene and the persistent
// scene of objects that survive loads.
#include <string>
#include <vector>

namespace eng {

class SceneObject;
class World;

class Scene {
public:
    Scene(std::string name, World* world) : m_name(std::move(name)), m_world(world) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    // Root objects in hierarchy order, inactive ones included.
    const std::vector<SceneObject*>& rootObjects() const { return m_roots; }
    World& world() const { return *m_world; }

private:
    friend class SceneObject;
    friend class Transform;
    friend class World;
    std::string m_name;
    World* m_world;
    std::vector<SceneObject*> m_roots;
};

} // namespace eng
