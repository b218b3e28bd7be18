#pragma once
// The ice finisher: the giant freezes in its dizzy pose, ice pieces grow around it, the hero is
// handed the special object, and only that object's live copy reaching the trigger shatters the
// ice. Without a special object the ice shatters as soon as it has grown.
#include "engine/physics/collider.h"
#include "game/characters/throw_object.h"
#include "game/powerups/fatality_base.h"

namespace tb {

class FatalityICE : public FatalityBase {
public:
    // Run-time: the direct child "Fatality" holding the ice pieces.
    eng::Ref<eng::SceneObject> objectsCont;
    // Authored: the trigger the special object must reach, and the special object (at run time
    // its live copy).
    eng::Ref<eng::SceneObject> activatePhysicColliderObject;
    eng::Ref<ThrowObject> fatalityThrowObject;

    static constexpr float kFreezeDelay = 0.4f;
    static constexpr float kShatterOnArrivalPower = 1000;
    static constexpr float kShatterWithoutObjectPower = 3000;

    static void reflect(eng::ComponentReflector& r);

    void start() override;
    void update() override;
    void activate() override;

    void startIceing();
    void onIceApearAnimEnd();
    void onActivateColliderHit(eng::Collider& other);

private:
    void shatter(float power);
    static int selfCollisionLayer();
};

// Relay on the ice finisher's trigger.
class ICEFatalityActivateCollider : public eng::Component {
public:
    eng::Ref<FatalityICE> fatalityICE;

    static ICEFatalityActivateCollider* AddICEFatalityActivateColliderObject(eng::SceneObject* gameObject,
                                                                             FatalityICE* fatalityICE);
    void onTriggerEnter(eng::Collider& other) override;
    static void reflect(eng::ComponentReflector&) {}
};

} // namespace tb
