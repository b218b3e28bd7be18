/*
 * Keeps an object's place in the hierarchy, its active state and its components in step with the
 * World. A detached object only stores its components; setSceneRecursive() registers them when it
 * first gets a scene, and refreshActiveInHierarchy() reports changes of active state from the
 * parent down. Adding a component to an active object wakes it at once, and setEnabled() passes
 * later switches on to the World.
 */
#include "engine/scene/scene_object.h"
#include "engine/core/log.h"
#include "engine/scene/execution_order.h"
#include "engine/scene/world.h"

namespace eng {

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}

SceneObject* SceneObject::createDetached(const std::string& name) { return new SceneObject(name); }

SceneObject* SceneObject::create(const std::string& name, Transform* parent) {
    SceneObject* o = new SceneObject(name);
    World::current().attach(o, parent);
    return o;
}

SceneObject::~SceneObject() {
    // The World has run the callbacks already; this only frees. Children first, like teardown.
    for (Transform* c : m_transform.m_children) {
        // Cut before the delete, so the child's teardown cannot reach back into a parent that is
        // itself being destroyed.
        c->m_parent = nullptr;
        delete c->m_object;
    }
    m_transform.m_children.clear();
    for (auto& c : m_components)
        if (c->m_registered) m_scene->world().unregisterComponent(c.get());
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    refreshActiveInHierarchy();
}

void SceneObject::setLayer(int layer) {
    if (!ENG_CHECK(layer >= 0 && layer < 32, "layers are 0..31")) return;
    m_layer = layer;
}

bool SceneObject::visualOnlyInHierarchy() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (t->object()->m_visualOnly) return true;
    return false;
}

void SceneObject::refreshActiveInHierarchy() {
    Transform* p = m_transform.parent();
    // A root needs only its own flag and a scene; an active child under an inactive parent stays
    // inactive.
    bool now = m_activeSelf && m_scene && (p ? p->object()->m_activeInHierarchy : true);
    // Children depend on this object only through this flag, so an unchanged value ends the walk.
    if (now == m_activeInHierarchy) return;
    m_activeInHierarchy = now;
    World& w = m_scene->world(); // only objects in a scene change state here
    if (now) {
        w.onActivated(this);
    } else {
        w.onDeactivated(this);
    }
    // Copy: callbacks may reparent children.
    std::vector<Transform*> kids = m_transform.children();
    for (Transform* c : kids)
        c->object()->refreshActiveInHierarchy();
}

void SceneObject::setSceneRecursive(Scene* scene) {
    // Components are registered only on the step from no scene to a scene; a move between scenes
    // keeps the registration.
    if (!m_scene && scene)
        for (auto& c : m_components)
            scene->world().registerComponent(c.get());
    m_scene = scene;
    for (Transform* c : m_transform.children())
        c->object()->setSceneRecursive(scene);
}

Component* SceneObject::addComponent(std::unique_ptr<Component> c, std::type_index type) {
    Component* raw = c.get();
    attachComponent(std::move(c), type);
    return raw;
}

void SceneObject::attachComponent(std::unique_ptr<Component> c, std::type_index type) {
    Component* raw = c.get();
    raw->m_object = this;
    raw->m_order = executionOrder(type);
    m_components.push_back(std::move(c));
    if (!m_scene) return;
    World& w = m_scene->world();
    w.registerComponent(raw);
    if (m_activeInHierarchy) {
        // Set before awake(), because setEnabled() called inside it reaches the World only for
        // awakened components.
        raw->m_awakened = true;
        raw->awake();
        // Everything is tested again because awake() may have disabled the component, deactivated
        // the object or already caused onEnable().
        if (raw->m_enabled && m_activeInHierarchy && !raw->m_onEnabledCalled) w.enableComponent(raw);
    }
}

Component::~Component() = default;

Transform& Component::transform() const { return m_object->transform(); }
const std::string& Component::name() const { return m_object->name; }

bool Component::isActiveAndEnabled() const { return m_enabled && m_object && m_object->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // In these cases only the flag is stored; attachComponent() reads it after awake().
    if (!m_object || !m_object->scene() || !m_object->activeInHierarchy() || !m_awakened) return;
    World& w = m_object->scene()->world();
    if (enabled)
        w.enableComponent(this);
    else
        w.disableComponent(this);
}

} // namespace eng
