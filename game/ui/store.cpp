#include "game/ui/store.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/services/services.h"
#include "game/core/saved_counter.h"
#include "game/core/scene_object_helper.h"
#include "game/ui/slot.h"

namespace tb {

ENG_COMPONENT(Store, 0);

void Store::reflect(eng::ComponentReflector& r) {
    r.field("unsellable", &Store::unsellable)
        .field("storeGroup", &Store::storeGroup)
        .field("hasUnlockRandomByReward", &Store::hasUnlockRandomByReward)
        .field("hasMoneyByReward", &Store::hasMoneyByReward)
        .field("numMoneyPerReward", &Store::numMoneyPerReward)
        .atLeast(0)
        .field("hasUnlockRandomMoney", &Store::hasUnlockRandomMoney)
        .field("unlockByMoneyPrice", &Store::unlockByMoneyPrice)
        .atLeast(0)
        .field("unlockByMoneyPriceAdd", &Store::unlockByMoneyPriceAdd)
        .atLeast(0)
        .field("subSoresOffsetX", &Store::subSoresOffsetX);
}

void Store::awake() {
    // Every sub-page is still shown here, so this finds the slots of all of them.
    for (Slot* s : object()->getComponentsInChildren<Slot>())
        slots.emplace_back(s);
    initPos = transform().localPosition();
    // Numbering must have no gap: the search ends at the first missing child, so "SubStore4" is
    // not found without "SubStore3".
    for (int i = 1; i <= kMaxSubStores; ++i) {
        eng::SceneObject* sub = SceneObjectHelper::getChildByName(object(), "SubStore" + std::to_string(i));
        if (!sub) break;
        eng::Transform& t = sub->transform();
        // The offset is added to the authored position. With 1400, the first three sub-pages move
        // by 0, 1400 and 2800.
        t.setLocalPosition(t.localPosition() + eng::Vec3(subSoresOffsetX * float(i - 1), 0, 0));
        subStores.emplace_back(sub);
    }
    updateSubstoresVisible();
}

// Loaded on first use. Zero also means "not loaded yet", so a store without purchases asks the
// saved data again each time and still gets 0.
int Store::numUnlocksByMoney() {
    if (m_numUnlocksByMoney == 0)
        m_numUnlocksByMoney = eng::store().getInt("NumUnlocks_" + object()->name, 0);
    return m_numUnlocksByMoney;
}

void Store::addUnlockByMoney() {
    m_numUnlocksByMoney = saturatingAdd(numUnlocksByMoney(), 1);
    eng::store().setInt("NumUnlocks_" + object()->name, m_numUnlocksByMoney);
    eng::store().save();
}

void Store::setActive(bool value, bool animate) {
    // isActive starts out true, so the first call that has an effect is the one that hides the
    // page.
    if (value == isActive) return;
    isActive = value;
    eng::SceneObject* self = object();
    eng::Transform& t = transform();
    if (!animate) {
        // An earlier slide out leaves the page one slide offset to the left, so showing it at once
        // has to put it back.
        if (value) t.setLocalPosition(initPos);
        self->setActive(value);
        return;
    }
    isSwitchStoreAnim = true;
    eng::tweens().complete(self);
    // From rest at x = 0 a leaving page goes to -1400, while an entering one starts at 1400 and
    // ends at 0. Both move left.
    float to = t.localPosition().x - kPageSlideOffset;
    if (value) {
        self->setActive(true);
        t.setLocalPosition(initPos + eng::Vec3(kPageSlideOffset, 0, 0));
        to = initPos.x;
    }
    eng::Ref<Store> ref(this);
    eng::tweens()
        .moveLocalX(t, to, 0.35f)
        .setEase(eng::Ease::InOutSine)
        .setUpdate(eng::TweenUpdate::Real)
        .onComplete([ref] {
            Store* s = ref.get();
            if (!s) return;
            s->isSwitchStoreAnim = false;
            // The page is hidden only after the slide, as it must stay visible while leaving.
            // isActive is read at that moment, so an active page is not hidden.
            if (!s->isActive) s->object()->setActive(false);
        });
}

void Store::shiftSubStores(float dx, bool animate, int shownBefore) {
    // updateSubstoresVisible() leaves one sub-page shown, but a slide needs both the old and the
    // new one in view. The others move along hidden, which keeps their spacing.
    subStores[size_t(shownBefore)]->setActive(true);
    subStores[size_t(curActiveSubStore)]->setActive(true);
    if (!animate) {
        for (const auto& sub : subStores) {
            eng::Transform& t = sub->transform();
            t.setLocalPosition(t.localPosition() + eng::Vec3(dx, 0, 0));
        }
        updateSubstoresVisible();
        return;
    }
    isSwitchStoreAnim = true;
    eng::Ref<Store> ref(this);
    for (size_t i = 0; i < subStores.size(); ++i) {
        eng::Transform& t = subStores[i]->transform();
        eng::tweens().complete(subStores[i].get());
        eng::Tween slide = eng::tweens()
                               .moveLocalX(t, t.localPosition().x + dx, 0.3f)
                               .setEase(eng::Ease::InOutQuad)
                               .setUpdate(eng::TweenUpdate::Real);
        // All sub-pages slide for the same 0.3 seconds, so one callback is enough to clear the
        // flag and hide the page that left.
        if (i == 0)
            slide.onComplete([ref] {
                if (Store* s = ref.get()) {
                    s->isSwitchStoreAnim = false;
                    s->updateSubstoresVisible();
                }
            });
    }
}

void Store::switchNextSubStore(bool animate) {
    if (isSwitchStoreAnim || !hasNextSubstore()) return;
    // Going from 0 to 1 with an offset of 1400 moves the strip by -1400, which brings "SubStore2"
    // from 1400 to 0.
    const int before = curActiveSubStore++;
    shiftSubStores(-subSoresOffsetX, animate, before);
}

void Store::switchPrevSubStore(bool animate) {
    if (isSwitchStoreAnim || !hasPrevSubstore()) return;
    const int before = curActiveSubStore--;
    shiftSubStores(subSoresOffsetX, animate, before);
}

// An index out of range is ignored, so an outdated saved page leaves the current one in place.
void Store::setActiveSubstore(int substoreIdx) {
    if (subStores.empty() || substoreIdx < 0 || substoreIdx >= int(subStores.size()) ||
        substoreIdx == curActiveSubStore)
        return;
    // From sub-page 0 to 2 with an offset of 1400 this is -2800; from 2 back to 1 it is +1400.
    const float dx = subSoresOffsetX * float(curActiveSubStore - substoreIdx);
    for (const auto& sub : subStores) {
        // A slide in progress is finished first, so that the shift starts from a resting position
        // and the spacing stays exact.
        eng::tweens().complete(sub.get());
        eng::Transform& t = sub->transform();
        t.setLocalPosition(t.localPosition() + eng::Vec3(dx, 0, 0));
    }
    curActiveSubStore = substoreIdx;
    isSwitchStoreAnim = false;
    updateSubstoresVisible();
}

void Store::updateSubstoresVisible() {
    for (size_t i = 0; i < subStores.size(); ++i)
        if (subStores[i]) subStores[i]->setActive(int(i) == curActiveSubStore);
}

// Looks at direct children only; a slot nested deeper in the sub-page is not found. An empty Ref
// for the current sub-page gives false.
bool Store::doItemBelongsCurSubStore(const std::string& itemName) const {
    if (subStores.empty()) return true;
    const eng::SceneObject* cur = subStores[size_t(curActiveSubStore)].get();
    if (!cur) return false;
    for (const eng::Transform* t : cur->transform().children())
        if (const Slot* s = t->object()->getComponent<Slot>(); s && s->itemName == itemName) return true;
    return false;
}

} // namespace tb
