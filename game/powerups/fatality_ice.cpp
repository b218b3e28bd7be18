/*
 * Runs the ice finisher as a chain of steps: activate() freezes the giant, startIceing() grows the
 * pieces after a delay, and onIceApearAnimEnd() either shatters them or hands the hero a live
 * object. In the second case the chain waits until the relay on the trigger reports that object to
 * onActivateColliderHit(). fatalityThrowObject changes its role on the way: first the template,
 * then the live copy, and null after the hit, which also ends the layer upkeep in update(). The
 * delayed steps hold a Ref and test it, as the finisher may be gone by then.
 */
#include "game/powerups/fatality_ice.h"
#include "engine/content/instantiate.h"
#include "engine/loop/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/hero.h"
#include "game/core/platform.h"
#include "game/core/scene_object_helper.h"
#include <algorithm>

namespace tb {

ENG_COMPONENT(FatalityICE, 0);
ENG_COMPONENT(ICEFatalityActivateCollider, 0);

void FatalityICE::reflect(eng::ComponentReflector& r) {
    FatalityBase::reflect(r);
    r.field("activatePhysicColliderObject", &FatalityICE::activatePhysicColliderObject)
        .field("fatalityThrowObject", &FatalityICE::fatalityThrowObject);
}

int FatalityICE::selfCollisionLayer() {
    const int l = eng::Engine::current().content.layers().nameToLayer("SelfCollisionOnly");
    // An unknown layer name falls back to layer 0.
    return l < 0 ? 0 : l;
}

void FatalityICE::start() {
    const int layer = selfCollisionLayer();
    if (eng::SceneObject* trigger = activatePhysicColliderObject.get()) {
        // The trigger lies on another object, so a relay is added there to pass its events to this
        // finisher.
        ICEFatalityActivateCollider::AddICEFatalityActivateColliderObject(trigger, this);
        trigger->setActive(false);
        SceneObjectHelper::SetLayerRecursively(trigger, layer);
    }
    if (ThrowObject* special = fatalityThrowObject.get()) {
        special->object()->setActive(false);
        SceneObjectHelper::SetLayerRecursively(special->object(), layer);
    }
    // Without this child activate() stops after the shared staging, and no ice appears.
    objectsCont = SceneObjectHelper::getChildByName(object(), "Fatality");
    if (objectsCont) objectsCont->setActive(false);
}

void FatalityICE::activate() {
    // A second call would stage another backdrop and start the chain again. The base class does
    // not set or test the flag, so it is done here, before anything else.
    if (activated) return;
    activated = true;
    FatalityBase::activate();
    if (!objectsCont) return;
    if (Character* giant = getComponentInParent<Character>()) {
        if (eng::Animator* a = giant->animator.get()) {
            a->play("DizzyAnim", 0, 0);
            // The second animation layer is optional, so it is played only if the animator has
            // one.
            if (a->layerCount() > 1) a->play("DizzyAnim", 1, 0);
            a->speed = 0; // the pose freezes
        }
    }
    eng::Ref<FatalityICE> self(this);
    platform::delayedCall(kFreezeDelay, [self] {
        if (FatalityICE* f = self.get()) f->startIceing();
    });
}

void FatalityICE::startIceing() {
    if (activatePhysicColliderObject) activatePhysicColliderObject->setActive(true);
    eng::SceneObject* cont = objectsCont.get();
    if (!cont) return;
    cont->setActive(true);
    eng::Random& rnd = eng::random();
    float longest = 0;
    for (eng::Transform* piece : cont->transform().children()) {
        // Holds the piece in place while it grows; shatter() releases it.
        if (auto* b = piece->object()->getComponent<eng::Rigidbody>()) b->setIsKinematic(true);
        // The authored scale has to be read before the shrink, because it is the tween's target.
        const eng::Vec3 own = piece->localScale();
        piece->setLocalScale(own * 0.1f);
        const float duration = 0.85f + rnd.range(0.0f, 0.3f);
        // Durations run from 0.85 to 1.15 s, and the slowest piece decides when the next step may
        // come. With 1.1 s as the longest, the call below waits 1.6 s; with no pieces it waits 0.5
        // s.
        longest = std::max(longest, duration);
        eng::tweens()
            .scale(*piece, own, duration)
            .setEase(eng::Ease::OutQuad)
            .setUpdate(eng::TweenUpdate::Real);
    }
    eng::Ref<FatalityICE> self(this);
    platform::delayedCall(longest + 0.5f, [self] {
        if (FatalityICE* f = self.get()) f->onIceApearAnimEnd();
    });
}

void FatalityICE::onIceApearAnimEnd() {
    if (Character* giant = getComponentInParent<Character>())
        if (eng::Animator* a = giant->animator.get()) a->object()->setActive(false);
    if (activatePhysicColliderObject) activatePhysicColliderObject->setActive(true);
    ThrowObject* special = fatalityThrowObject.get();
    // Nothing will arrive at the trigger in this case, so the ice breaks now, with three times the
    // power used on arrival.
    if (!special) {
        shatter(kShatterWithoutObjectPower);
        return;
    }
    eng::SceneObject* copy = eng::instantiate(special->object());
    auto* live = copy->getComponent<ThrowObject>();
    // The copy takes the template's place, so that update() keeps its layer and
    // onActivateColliderHit() recognises it. The template itself stays inactive.
    fatalityThrowObject = live;
    copy->setActive(true);
    // `live` is null if the copy has no ThrowObject on its top object; the hero then gets nothing.
    if (Hero* h = Hero::current(); h && live)
        h->putThrowObjectInRightHand(live, copy->getComponent<eng::Rigidbody>(), true);
}

// Keeps the special object meeting nothing but the trigger while it exists.
void FatalityICE::update() {
    // Repeated every frame, so a layer given to the object elsewhere does not last. It stops once
    // the hit clears the reference.
    if (ThrowObject* special = fatalityThrowObject.get())
        SceneObjectHelper::SetLayerRecursively(special->object(), selfCollisionLayer());
}

void FatalityICE::onActivateColliderHit(eng::Collider& other) {
    // Searching upwards lets a collider on a child of the special object count as well.
    ThrowObject* hit = other.object()->getComponentInParent<ThrowObject>();
    ThrowObject* special = fatalityThrowObject.get();
    // The null test is needed on its own: when `special` is null too, a collider without a
    // ThrowObject would compare as equal.
    if (!hit || hit != special) return;
    if (activatePhysicColliderObject) activatePhysicColliderObject->setActive(false);
    SceneObjectHelper::SetLayerRecursively(special->object(), 0);
    // Must be cleared along with the change to layer 0, or the next update() would undo that
    // change. It also makes later trigger events fail the test above.
    fatalityThrowObject.reset();
    shatter(kShatterOnArrivalPower);
    if (Hero* h = Hero::current()) h->shakeCameraMedium();
}

void FatalityICE::shatter(float power) {
    eng::SceneObject* cont = objectsCont.get();
    if (!cont) return;
    eng::audio().play("fatality");
    eng::Random& rnd = eng::random();
    for (eng::Transform* piece : cont->transform().children()) {
        // Pieces without a body are skipped and stay where they are.
        auto* b = piece->object()->getComponent<eng::Rigidbody>();
        if (!b) continue;
        b->setIsKinematic(false);
        // Each piece gets its own direction and between half and all of the power: 500 to 1000 on
        // arrival, 1500 to 3000 without an object. The body must be non-kinematic by now, or the
        // force has no effect.
        b->addForce(rnd.onUnitSphere() * (rnd.range(0.5f, 1.0f) * power), eng::ForceMode::Acceleration);
    }
}

ICEFatalityActivateCollider*
ICEFatalityActivateCollider::AddICEFatalityActivateColliderObject(eng::SceneObject* gameObject,
                                                                  FatalityICE* fatalityICE) {
    auto* relay = gameObject->addComponent<ICEFatalityActivateCollider>();
    relay->fatalityICE = fatalityICE;
    return relay;
}

void ICEFatalityActivateCollider::onTriggerEnter(eng::Collider& other) {
    // The relay sits on the trigger's object and may outlast the finisher; events are then
    // dropped.
    if (FatalityICE* f = fatalityICE.get()) f->onActivateColliderHit(other);
}

} // namespace tb
