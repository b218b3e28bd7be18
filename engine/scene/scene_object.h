#pragma once
// A named node of the scene: active flag, layer, transform and an ordered list of components.
// Objects live in a Scene (and so in the World that runs their lifecycle) or stand detached,
// as templates and trees under construction do: detached objects are never awakened.
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace eng {

class Scene;

class SceneObject : public Object {
public:
    std::string name;

    // A live object in the active scene, under `parent` when given (and then in its scene).
    static SceneObject* create(const std::string& name, Transform* parent = nullptr);
    // A detached object: no scene, no lifecycle until attached (templates, loaders, tests).
    static SceneObject* createDetached(const std::string& name);
    ~SceneObject() override;

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene* scene() const { return m_scene; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    int layer() const { return m_layer; }
    void setLayer(int layer);

    // A visual-only object (with everything below it) only shows what happens: it has no collider or
    // body that touches play and nothing in play reads it, so a run's state hash leaves it out, and an
    // effect or a label can be added without the hash of a run changing.
    bool visualOnly() const { return m_visualOnly; }
    void setVisualOnly(bool v) { m_visualOnly = v; }
    bool visualOnlyInHierarchy() const;

    template <class T> T* addComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        attachComponent(std::move(c), typeid(T));
        return raw;
    }
    // Adds a component made elsewhere (the type table of loaders and cloning) as one of `type`.
    Component* addComponent(std::unique_ptr<Component> c, std::type_index type);

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    template <class T> T* getComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> void getComponents(std::vector<T*>& out) const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* ch : m_transform.children())
            if (T* t = ch->object()->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        getComponents<T>(out);
        for (Transform* ch : m_transform.children()) ch->object()->getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        getComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* getComponentInParent() const {
        for (const Transform* t = &m_transform; t; t = t->parent())
            if (T* c = t->object()->getComponent<T>()) return c;
        return nullptr;
    }

    bool isDestroying() const { return m_destroyQueued; }

private:
    friend class Transform;
    friend class World;
    friend class Scene;
    explicit SceneObject(std::string n);
    void attachComponent(std::unique_ptr<Component> c, std::type_index type);
    void setSceneRecursive(Scene* scene);
    void refreshActiveInHierarchy();

    Transform m_transform{this};
    std::vector<std::unique_ptr<Component>> m_components;
    Scene* m_scene = nullptr;
    int m_layer = 0;
    bool m_visualOnly = false;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false; // detached objects are never active in a scene
    bool m_destroyQueued = false;
    bool m_dying = false; // its onDisable/onDestroy callbacks are running
};

} // namespace eng

// Component's lookups read its object, so they are defined here.
namespace eng {
template <class T> T* Component::getComponent() const { return m_object->getComponent<T>(); }
template <class T> T* Component::getComponentInChildren(bool includeInactive) const {
    return m_object->getComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::getComponentInParent() const { return m_object->getComponentInParent<T>(); }
} // namespace eng
