#pragma once
// Relay on a tree's cut trigger: what enters it is passed to the tree.
#include "engine/physics/collider.h"
#include "engine/scene/component.h"

namespace tb {

class Tree;

class TreeTriggerCollider : public eng::Component {
public:
    eng::Ref<Tree> tree;

    // Always adds a new relay to `treeDumpColliderObject`, pointing at `tree`.
    static TreeTriggerCollider* AddTreeTriggerCollider(Tree* tree, eng::SceneObject* treeDumpColliderObject);
    void onTriggerEnter(eng::Collider& other) override;
};

} // namespace tb
