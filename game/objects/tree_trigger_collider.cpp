/*
 * Forwards trigger entries to the tree, which judges whether the body cuts it.
 */
#include "game/objects/tree_trigger_collider.h"
#include "engine/content/reflection.h"
#include "engine/scene/scene_object.h"
#include "game/objects/tree.h"

namespace tb {

ENG_COMPONENT(TreeTriggerCollider, 0);

TreeTriggerCollider* TreeTriggerCollider::AddTreeTriggerCollider(Tree* tree,
                                                                 eng::SceneObject* treeDumpColliderObject) {
    auto* relay = treeDumpColliderObject->addComponent<TreeTriggerCollider>();
    relay->tree = tree;
    return relay;
}

void TreeTriggerCollider::onTriggerEnter(eng::Collider& other) {
    // The tree is looked up at each entry, so an entry after the tree is gone is ignored.
    if (Tree* t = tree.get()) t->onTreeTriggerEnter(other);
}

} // namespace tb
