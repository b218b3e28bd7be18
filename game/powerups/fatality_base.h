#pragma once
// The finisher a giant carries on fatality levels. Accepted, it tints the sky, moves the hero and
// the giant into a backdrop far from the arena and turns them to face each other; what happens
// there is the derived finisher's. A giant without one dies at once on a fatality level.
#include "engine/core/schema_fwd.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

namespace tb {

class Character;
class Hero;

class FatalityBase : public eng::Component {
public:
    // Authored.
    eng::Ref<eng::SceneObject> fatalitySceneTemplate; // the backdrop; without one nobody moves
    eng::Color skyBoxTintColor = eng::Color::rgb8(75, 25, 42);
    // Run-time.
    eng::Ref<eng::SceneObject> usedSceneInstance;
    eng::Ref<Hero> hero;
    eng::Ref<Character> victim;
    bool activated = false;

    static constexpr float kBackdropShiftX = 150;

    static void reflect(eng::ComponentReflector& r);

    // Creation hook, first activation and per-frame step: nothing here.
    void awake() override;
    void start() override {}
    void update() override {}
    virtual void activate();
    virtual void initFatalityScene();
};

} // namespace tb
