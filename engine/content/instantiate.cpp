/*
 * Copies object trees in two passes that share one CloneContext. The first pass recreates objects,
 * hierarchy and components, recording which copy stands for which original; the second copies the
 * reflected fields, when that map is complete. The result stays detached until instantiate() hands
 * it to the current World, so its fields and pose are set before it joins a scene.
 */
#include "engine/content/instantiate.h"
#include "engine/content/reflection.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace eng {

static SceneObject* cloneTree(const SceneObject* src, CloneContext& ctx,
                              std::vector<std::pair<const Component*, Component*>>& pairs) {
    SceneObject* dst = SceneObject::createDetached(src->name);
    ctx.map[src] = dst;
    dst->setActive(src->activeSelf());
    dst->setLayer(src->layer());
    dst->setVisualOnly(src->visualOnly());
    const Transform& st = src->transform();
    dst->transform().setLocalPose(st.localPosition(), st.localRotation());
    dst->transform().setLocalScale(st.localScale());
    for (auto& c : src->components()) {
        // Looked up by the component's run-time type, since the list holds base pointers. An
        // unregistered type is reported and left out of the copy; the rest of the tree is still
        // cloned.
        const TypeInfo* info = TypeRegistry::find(typeid(*c));
        if (!ENG_CHECK(info,
                       "instantiate() copies only registered component types: add ENG_COMPONENT for it"))
            continue;
        Component* copy = dst->addComponent(info->create(), info->type);
        copy->setEnabled(c->enabled());
        ctx.map[c.get()] = copy;
        pairs.emplace_back(c.get(), copy);
    }
    for (Transform* ch : st.children()) {
        SceneObject* cc = cloneTree(ch->object(), ctx, pairs);
        cc->transform().setParent(&dst->transform(), false);
    }
    return dst;
}

// Copies the trees [first, last); fields are copied once every object exists, so references from
// one tree into another find their copies.
template <class It> static std::vector<SceneObject*> cloneTrees(It first, It last) {
    CloneContext ctx;
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::vector<SceneObject*> roots;
    for (It it = first; it != last; ++it) roots.push_back(cloneTree(*it, ctx, pairs));
    for (auto& [src, dst] : pairs) {
        // Not null here: cloneTree() queues a pair only after finding the type's entry.
        const TypeInfo* info = TypeRegistry::find(typeid(*src));
        copyFields(info->fields, static_cast<void*>(dst), static_cast<const void*>(src), ctx);
        // The hook runs straight after its own component's fields, while components later in the
        // list still hold their constructor values, so it must not depend on those.
        if (info->afterCopy) info->afterCopy(dst, src);
    }
    return roots;
}

SceneObject* cloneDetached(const SceneObject* original) { return cloneTrees(&original, &original + 1).front(); }

std::vector<SceneObject*> cloneDetached(const std::vector<SceneObject*>& originals) {
    return cloneTrees(originals.begin(), originals.end());
}

SceneObject* instantiate(const SceneObject* original, Transform* parent) {
    if (!ENG_CHECK(original, "instantiate() of a null object: check the template reference first"))
        return nullptr;
    SceneObject* root = cloneDetached(original);
    World::current().attach(root, parent);
    return root;
}

SceneObject* instantiate(const SceneObject* original, Vec3 position, Quat rotation, Transform* parent) {
    if (!ENG_CHECK(original, "instantiate() of a null object: check the template reference first"))
        return nullptr;
    SceneObject* root = cloneDetached(original);
    // Place before attaching so awake() sees the final pose.
    if (parent) {
        // The given pose is in world space, so it is converted to the parent's. With an unrotated,
        // unscaled parent at (10,0,0), position (12,0,0) becomes local (2,0,0).
        root->transform().setLocalPose(parent->inverseTransformPoint(position),
                                       Quat::inverse(parent->rotation()) * rotation);
    } else {
        root->transform().setLocalPose(position, rotation);
    }
    World::current().attach(root, parent);
    return root;
}

} // namespace eng
