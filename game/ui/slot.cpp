/*
 * Shows a shop item as locked, owned, in use or waiting for adverts by switching child objects on
 * and off. init() finds those children and loads the saved advert count once, and the
 * state-changing operations call it first. The shop drives the look through unlock(), select(),
 * deselect() and setWorn(), while a click travels back to it through onSlotSelected(). Selecting
 * has no effect on a locked slot, so unlock() has to come first.
 */
#include "game/ui/slot.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/core/saved_counter.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/game_settings.h"
#include "game/ui/shop.h"

namespace tb {

ENG_COMPONENT(Slot, 0);

namespace {
void show(const eng::Ref<eng::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
} // namespace

void Slot::reflect(eng::ComponentReflector& r) {
    r.field("itemName", &Slot::itemName)
        .field("lockedOnInit", &Slot::lockedOnInit)
        .field("numRewardsToOpen", &Slot::numRewardsToOpen)
        .atLeast(0)
        .field("lockLevel", &Slot::lockLevel)
        .atLeast(0);
}

// With lockLevel 5 the slot is held back up to and including level 5 and released at level 6.
bool Slot::lockedByLevel() const { return lockLevel >= GameSettings::curLevel(); }

void Slot::init() {
    if (inited) {
        // Later calls refresh only the level badge, because the current level may have moved on
        // since the setup.
        updateLockByLevel();
        return;
    }
    inited = true;
    eng::SceneObject* self = object();
    const eng::Transform* parent = self->transform().parent();
    // A slot "hat3" under a parent "PageA" counts its adverts under "PageA_hat3_rew", so renaming
    // either one loses the saved count.
    baseSaveName = (parent ? parent->object()->name : std::string()) + "_" + itemName;

    for (eng::Transform* t : self->transform().children()) {
        eng::SceneObject* c = t->object();
        const std::string& n = c->name;
        // If several children share a prefix, the last one wins.
        if (n.starts_with("Select"))
            selectedObj.reset(c);
        else if (n.starts_with("Unlocked"))
            unlockedObj.reset(c);
        else if (n.starts_with("ItemImage"))
            itemObj.reset(c);
        else if (n.starts_with("Locked"))
            lockedObj.reset(c);
        else if (n.starts_with("UnlockByRewardsBtn"))
            unlockByRewardsBtn.reset(c);
        else if (n.starts_with("LockByLevel"))
            lockByLevelObj.reset(c);
    }
    show(selectedObj, false);
    show(unlockedObj, false);
    show(itemObj, false);
    show(lockedObj, true);
    // blinkSelector() uses this group without a null check, so the mark must have one.
    if (selectedObj && !selectedObj->getComponent<eng::CanvasGroup>())
        selectedObj->addComponent<eng::CanvasGroup>();

    button.reset(self->getComponent<eng::Button>());
    if (button) {
        eng::Ref<Slot> ref(this);
        button->onClick.addListener([ref] {
            if (Slot* s = ref.get()) s->onClick();
        });
    }

    const std::string key = baseSaveName + "_rew";
    if (eng::store().hasKey(key)) numRewardsHas = eng::store().getInt(key);
    if (unlockByRewardsBtn) {
        if (eng::SceneObject* tf = SceneObjectHelper::getChildByName(unlockByRewardsBtn.get(), "InfoTF"))
            unlockByRewardsBtnTF.reset(tf->getComponent<eng::Text>());
        updateAdsUnlockBtn();
    }
    if (lockByLevelObj)
        if (eng::SceneObject* tf = SceneObjectHelper::getChildByName(lockByLevelObj.get(), "LevelTF"))
            if (auto* text = tf->getComponent<eng::Text>()) text->setText("LVL" + std::to_string(lockLevel));
    updateLockByLevel();
}

void Slot::unlock() {
    init();
    locked = false;
    show(lockedObj, false);
    show(itemObj, true);
    showInUse(selected || worn);
}

void Slot::select() {
    init();
    if (locked || selected) return;
    selected = true;
    showInUse(true);
}

void Slot::deselect() {
    init();
    if (locked || !selected) return;
    selected = false;
    showInUse(worn);
}

void Slot::setWorn(bool value) {
    init();
    worn = value;
    // On a locked slot the flag is only remembered; unlock() reads it and shows the mark then.
    if (!locked) showInUse(selected || worn);
}

void Slot::showInUse(bool on) {
    show(selectedObj, on);
    show(unlockedObj, !on);
}

void Slot::updateLockByLevel() { show(lockByLevelObj, lockedByLevel()); }

void Slot::updateAdsUnlockBtn() {
    if (!unlockByRewardsBtn) return;
    // The level lock goes first: the advert counter stays hidden until the level is passed.
    unlockByRewardsBtn->setActive(lockedByAds() && !lockedByLevel());
    if (unlockByRewardsBtnTF)
        unlockByRewardsBtnTF->setText(std::to_string(numRewardsHas) + "/" + std::to_string(numRewardsToOpen));
}

void Slot::blinkSelector() {
    init();
    eng::SceneObject* mark = selectedObj.get();
    if (!mark) return;
    auto* group = mark->getComponent<eng::CanvasGroup>();
    const bool wasShown = mark->activeSelf();
    group->alpha = 1;
    eng::tweens().complete(group);
    mark->setActive(true);
    eng::Ref<eng::SceneObject> markRef(mark);
    eng::tweens()
        .to(
            group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, 0.2f)
        .setEase(eng::Ease::Linear)
        .setUpdate(eng::TweenUpdate::Real)
        .onComplete([group, markRef, wasShown] {
            // The fade ends at 0, so without this reset the next selection would show an invisible
            // mark.
            group->alpha = 1;
            if (markRef) markRef->setActive(wasShown);
        });
}

void Slot::onClick() {
    init();
    // Slots that only lack adverts are not locked in this sense, so their clicks do reach the shop
    // and can start a preview.
    if (locked) return;
    if (Shop* shop = Shop::current()) shop->onSlotSelected(this);
}

void Slot::storeRewards() {
    eng::store().setInt(baseSaveName + "_rew", numRewardsHas);
    eng::store().save();
}

void Slot::addUnlockAdReward() {
    init();
    if (numRewardsHas >= numRewardsToOpen) return;
    ++numRewardsHas;
    storeRewards();
    updateAdsUnlockBtn();
    // With three adverts required, the first two stop here and the third goes on to put the item
    // in use.
    if (numRewardsHas < numRewardsToOpen) return;
    if (Shop* shop = Shop::current()) {
        shop->setUnlockEffectAt(transform().position());
        // A preview may have left the slot selected, and select() ignores a selected slot, so the
        // mark is cleared first.
        deselect();
        shop->onSlotSelected(this);
    }
}

void Slot::addRewardWatched() {
    init();
    numRewardsHas = saturatingAdd(numRewardsHas, 1);
    storeRewards();
}

} // namespace tb
