/*
 * Raises walls in exchange for the hero's wood and wears them down under throw objects. awake
 * lists each shield and installs updateHeroShields as a hook in HeroLinks; that pass picks the
 * shields the hero can pay for and calls activate, which shows the wall with a short tween.
 * Collisions then lead to recieveDamage, which lowers lifes, hides damage states and destroys the
 * object once no lives remain.
 */
#include "game/objects/shield_object.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_service.h"
#include "game/characters/hero.h"
#include "game/characters/hero_links.h"
#include "game/characters/throw_object.h"
#include "game/core/horizontal.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/woodwork_report.h"
#include <algorithm>

namespace tb {

using eng::Vec3;

ENG_COMPONENT(ShieldObject, 0);


void ShieldObject::reflect(eng::ComponentReflector& r) {
    r.field("numWoodsToActivate", &ShieldObject::numWoodsToActivate)
        .field("lifes", &ShieldObject::lifes)
        .field("isActive", &ShieldObject::isActive)
        .field("useActivationAnimFromHeroBack", &ShieldObject::useActivationAnimFromHeroBack)
        .field("randomRotYOnInit", &ShieldObject::randomRotYOnInit);
}

void ShieldObject::awake() {
    allShieldObjects().emplace_back(this);
    HeroLinks::get().updateShieldObjects = &ShieldObject::updateHeroShields;
    // lifes itself falls with each hit, so the starting value is kept for working out the
    // damage-state thresholds.
    m_initLifes = lifes;
    // Hiding comes after registration, so the hero's pass can still find the shield.
    if (!isActive) object()->setActive(false);
    if (randomRotYOnInit) transform().rotate(Vec3(0, eng::random().range(0.0f, 360.0f), 0), eng::Space::Self);
    damageStateObjects.clear();
    if (eng::SceneObject* states = SceneObjectHelper::getChildByNamePrefix(object(), "DamageStates")) {
        const auto& kids = states->transform().children();
        // Stored in reverse: index 0 is the last child and the highest index the first child.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            damageStateObjects.emplace_back((*it)->object());
    }
}

void ShieldObject::onDestroy() {
    std::erase_if(allShieldObjects(),
                  [this](const eng::Ref<ShieldObject>& s) { return !s || s.get() == this; });
}

void ShieldObject::activate(eng::SceneObject* wood) {
    if (isActive) return;
    isActive = true;
    ++WoodworkReport::counts().shieldsRaised;
    eng::TweenService& tw = eng::tweens();
    eng::Transform& t = transform();
    if (useActivationAnimFromHeroBack && wood) {
        object()->setActive(true);
        // Ends any running tween first, so that the pose read next is the resting one the raise
        // must return to.
        tw.complete(object());
        const Vec3 endPos = t.localPosition(), endScale = t.localScale();
        const eng::Quat endRot = t.localRotation();
        // Start exactly where the wood piece sits on the hero's back.
        eng::Transform* ownParent = t.parent();
        eng::Transform& wt = wood->transform();
        // The wood's local values describe the same place only under the wood's own parent, so the
        // shield goes there for the copy and then back with its world pose kept. The tweens need
        // it back, because endPos, endScale and endRot were read under the old parent.
        t.setParent(wt.parent(), false);
        t.setLocalPosition(wt.localPosition());
        t.setLocalScale(wt.localScale());
        t.setLocalRotation(wt.localRotation());
        if (ownParent != wt.parent()) t.setParent(ownParent, true);
        // Nothing hits it while it grows out of the hero.
        const int layer = object()->layer();
        const int noHit = eng::Engine::current().content.layers().nameToLayer("NO_HIT_PHYS_LAYER");
        if (noHit >= 0) SceneObjectHelper::SetLayerRecursively(object(), noHit);
        constexpr float kRaise = 0.33f;
        tw.moveLocal(t, endPos, kRaise).setEase(eng::Ease::InOutBack);
        tw.scale(t, endScale, kRaise).setEase(eng::Ease::Linear);
        eng::SceneObject* self = object();
        // Only the root's layer was remembered, so when the raise ends the children are put on
        // that layer too.
        tw.rotateLocal(t, endRot, kRaise).setEase(eng::Ease::Linear).onComplete([self, layer] {
            SceneObjectHelper::SetLayerRecursively(self, layer);
        });
        return;
    }
    object()->setActive(true);
    // Also the path for a shield set to rise from the back when no wood object was passed. The
    // full scale is read before shrinking, as it is the tween's target.
    const Vec3 scale = t.localScale();
    t.setLocalScale(scale * 0.1f);
    tw.scale(t, scale, 0.3f).setEase(eng::Ease::OutBack);
}

void ShieldObject::onCollisionEnter(const eng::Collision& collision) {
    eng::SceneObject* other = collision.object();
    ThrowObject* t = other ? other->getComponentInParent<ThrowObject>() : nullptr;
    if (!t) return;
    const Vec3 v = collision.relativeVelocity;
    // A flying object counts at any speed. For others the squared speed must exceed 95, about 9.75
    // units per second: 9 gives 81 and is ignored, 10 gives 100 and counts.
    if (!t->isInFlyAtThisContact() && Vec3::dot(v, v) <= kMinRestingHitSpeedSq) return;
    recieveDamage(t->hitDamage());
}

void ShieldObject::recieveDamage(float damage) {
    // Hits that still arrive after the lives ran out change nothing, so kill is not called again
    // from here.
    if (lifes <= 0) return;
    eng::audio().play("shield_hit");
    lifes -= damage;
    ++WoodworkReport::counts().shieldHits;
    if (lifes <= 0) kill();
    const size_t n = damageStateObjects.size();
    if (n == 0) return;
    // With a single state the threshold is 0 / 0, which no life count reaches: it hides at the first hit.
    const float step = m_initLifes / float(n - 1);
    // State i shows while lifes is at least step * i. With 3 starting lives and 4 states the step
    // is 1: at 2 lives index 3 hides, at 1.5 index 2 is hidden as well. Index 0 has threshold 0
    // and lasts until lifes drops below zero.
    for (size_t i = 0; i < n; ++i)
        if (eng::SceneObject* o = damageStateObjects[i].get()) o->setActive(lifes >= step * float(i));
}

void ShieldObject::kill() { eng::destroy(object()); }

void ShieldObject::updateHeroShields(Hero& hero) {
    // A local budget that falls with each shield raised; the hero's own count changes once, after
    // the loop. With 5 wood and nearby shields costing 3, 3 and 2 in visiting order, the first
    // leaves 2, the second is too dear, the third leaves 0, and 5 are removed.
    int wood = hero.numWoodsOnBack;
    const Vec3 heroPos = hero.transform().position();
    for (size_t i = allShieldObjects().size(); i-- > 0;) {
        ShieldObject* s = allShieldObjects()[i].get();
        if (!s || s->isActive || s->numWoodsToActivate > wood) continue;
        if (horizontalDistance(s->transform().position(), heroPos) >= kBuildDistance) continue;
        s->activate(hero.getTopBackWoodObject());
        wood -= s->numWoodsToActivate;
    }
    if (wood != hero.numWoodsOnBack) hero.removeWoodOnBack(hero.numWoodsOnBack - wood);
}

} // namespace tb
