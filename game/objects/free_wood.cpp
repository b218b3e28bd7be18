/*
 * Moves loose wood from the ground to the hero in one per-frame pass, which awake installs as a
 * hook in HeroLinks. The pass first scans the list of live pieces for those near the hero: a piece
 * that finds a back slot is replaced by that slot flying home from the piece's pose, the others
 * join the hero's collectAnimWood list. It then slides the pieces of that list and counts each on
 * arrival.
 */
#include "game/objects/free_wood.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_service.h"
#include "game/characters/hero.h"
#include "game/characters/hero_links.h"
#include "game/core/horizontal.h"
#include "game/settings/woodwork_report.h"
#include <algorithm>

namespace tb {

using eng::Vec3;

ENG_COMPONENT(FreeWood, 0);


namespace {

// Slot `slot` of the back takes over the pose of `piece` (moved under the slot's parent) and flies
// back to its own place from there.
void flyIntoSlot(eng::SceneObject& slot, eng::SceneObject& piece) {
    eng::TweenService& tw = eng::tweens();
    // Finishes a flight still running on this slot, since the pose read below is taken as its
    // resting place; a halfway pose would otherwise become permanent.
    tw.complete(&slot);
    eng::Transform& st = slot.transform();
    eng::Transform& pt = piece.transform();
    const float distance = Vec3::distance(pt.position(), st.position());
    pt.setParent(st.parent(), true);
    const Vec3 restPos = st.localPosition(), restScale = st.localScale();
    const eng::Quat restRot = st.localRotation();
    st.setLocalPosition(pt.localPosition());
    st.setLocalScale(pt.localScale());
    st.setLocalRotation(pt.localRotation());
    // The distance was measured before the slot moved onto the piece. 3.5 units at 7 units per
    // second give a flight of 0.5 s.
    const float duration = distance / FreeWood::kSlotFlySpeed;
    tw.moveLocal(st, restPos, duration).setEase(eng::Ease::OutBack);
    tw.scale(st, restScale, duration).setEase(eng::Ease::Linear);
    tw.rotateLocal(st, restRot, duration).setEase(eng::Ease::Linear);
}

} // namespace

void FreeWood::awake() {
    allFreeWood().emplace_back(this);
    HeroLinks::get().updateFreeWoodCollect = &FreeWood::updateHeroCollect;
}

void FreeWood::onDestroy() {
    std::erase_if(allFreeWood(), [this](const eng::Ref<FreeWood>& w) { return !w || w.get() == this; });
}

void FreeWood::onCollected() {
    if (collected) return;
    collected = true;
    if (auto* body = getComponent<eng::Rigidbody>()) eng::destroy(body);
    for (eng::Collider* c : object()->getComponentsInChildren<eng::Collider>(true))
        c->setEnabled(false);
}

void FreeWood::updateHeroCollect(Hero& hero) {
    const Vec3 heroPos = hero.transform().position();
    // Runs from the newest piece to the oldest, so removing the current entry does not shift the
    // ones still to visit.
    for (size_t i = allFreeWood().size(); i-- > 0;) {
        FreeWood* w = allFreeWood()[i].get();
        if (!w || w->collected || w->object()->isDestroying()) continue;
        if (horizontalDistance(w->transform().position(), heroPos) >= kCollectDistance) continue;
        // The wood count doubles as the index of the next free slot and is read anew for each
        // piece. With 5 slots, a count of 3 picks the fourth slot, while a count of 5 finds none
        // and the piece slides instead. A negative count is taken as 0.
        const size_t k = size_t(std::max(hero.numWoodsOnBack, 0));
        eng::SceneObject* slot =
            k < hero.woodsOnBackObjects.size() ? hero.woodsOnBackObjects[k].get() : nullptr;
        if (slot) {
            flyIntoSlot(*slot, *w->object());
            eng::destroy(w->object());
            hero.addWoodOnBack(1);
            ++WoodworkReport::counts().woodCollected;
        } else {
            // The collected flag keeps later scans from adding the same piece to collectAnimWood
            // twice.
            w->onCollected();
            hero.collectAnimWood.emplace_back(w);
        }
    }

    const float step = kSlideSpeed * eng::Engine::current().time.deltaTime;
    for (size_t i = hero.collectAnimWood.size(); i-- > 0;) {
        FreeWood* w = hero.collectAnimWood[i].get();
        if (!w) {
            hero.collectAnimWood.erase(hero.collectAnimWood.begin() + std::ptrdiff_t(i));
            continue;
        }
        eng::Transform& t = w->transform();
        const Vec3 to = flat(heroPos - t.position());
        // Arrival is tested against the distance left after this step: at 60 frames per second a
        // step is about 0.167, so a piece closer than about 0.367 is done. This also stops
        // overshooting and keeps a zero vector from being normalized.
        if (to.length() - step < kSlideArrival) {
            hero.collectAnimWood.erase(hero.collectAnimWood.begin() + std::ptrdiff_t(i));
            eng::destroy(w->object());
            hero.addWoodOnBack(1);
            ++WoodworkReport::counts().woodCollected;
            continue;
        }
        t.setPosition(t.position() + to.normalized() * step);
    }
}

} // namespace tb
