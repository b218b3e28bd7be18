#pragma once
// A building site in a level: the hero builds it by coming close with enough wood on its back,
// giving that wood up. Its direct children "BuiltState..." and "NotBuiltState..." are the looks
// before and after.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace tb {

class Tower : public eng::Component {
public:
    // Authored.
    float heroBuildRadius = 5.8f; // multiplied by the tower's world scale X
    int numWoodToBuild = 10;

    // Run-time.
    eng::Ref<eng::SceneObject> builtStateObject;
    eng::Ref<eng::SceneObject> notBuiltStateObject;
    bool wasBuilt() const { return m_wasBuilt; }

    static void reflect(eng::ComponentReflector& r);

    // ---- Overridable operations, in slot order ----
    void awake() override {} // the creation hook: nothing to do
    void start() override;   // first activation: finds the looks, shows the not-built one
    // Once only: shows the built look.
    virtual void buildThisTower();
    // The hero, close enough and carrying enough wood, gives it up and builds the tower.
    virtual void checkCanBuild();
    void update() override;

private:
    bool m_wasBuilt = false;
};

} // namespace tb
