// The shop screen: assembly from named children, open and close, pages and sub-pages, the unlock
// buttons, the click blocker, the unlock effect and touches during adverts.
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/particles.h"
#include "game/core/scene_object_helper.h"
#include "game/services/api_manager.h"
#include "game/settings/level_state.h"
#include "game/ui/button_stated.h"
#include "game/ui/shop.h"
#include "game/ui/slot.h"
#include "game/ui/store.h"
#include "game/ui/store_select_btn.h"
#include <charconv>

namespace tb {

namespace {
template <class T> T* componentOf(eng::SceneObject* o) { return o ? o->getComponent<T>() : nullptr; }

void show(eng::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
template <class T> void show(const eng::Ref<T>& c, bool on) {
    if (c) c->object()->setActive(on);
}

// A click of `button` that reaches `fn` on the live shop only.
void bind(eng::Button* button, Shop* shop, void (Shop::*fn)()) {
    if (!button) return;
    eng::Ref<Shop> ref(shop);
    button->onClick.addListener([ref, fn] {
        if (Shop* s = ref.get()) (s->*fn)();
    });
}

// A decimal part of "LastUsedStore"; -1 when it is not one.
int parsePart(std::string_view s) {
    int v = -1;
    // The number must use up the whole text: "12" gives 12, while "3x" stops before the x and an
    // empty text has nothing to read, so both give -1. A minus sign does parse, which is why
    // openLastStore() rejects negative values.
    const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
    return err == std::errc() && end == s.data() + s.size() ? v : -1;
}

constexpr const char* kShopEntryPlacement = "get_shop_entry";
constexpr const char* kShopMoneyPlacement = "get_shop_money";

// Every text named "MoneyTF" below a button of the second layout, at any depth.
void writeMoneyTexts(eng::SceneObject* button, int value) {
    const std::string text = std::to_string(value);
    for (eng::Text* tf : button->getComponentsInChildren<eng::Text>(true))
        if (tf->object()->name == "MoneyTF") tf->setText(text);
}
constexpr const char* kSlotUnlockPlacement = "shop_unlock_reward";
} // namespace

// The search starts at the parent, so a canvas on the shop's own object is not considered. Without
// a parent the answer is null, and the callers then skip the blocker or the touch switch.
eng::Canvas* Shop::holdingCanvas() const {
    const eng::Transform* p = transform().parent();
    return p ? p->object()->getComponentInParent<eng::Canvas>() : nullptr;
}

// Each part is looked up by name and may be missing; its Ref then stays empty and show() skips it.
// The unlock buttons start hidden, and updateUnlockBtns() later decides which of them appear.
void Shop::assembleScreen() {
    eng::SceneObject* main = SceneObjectHelper::getChildByName(object(), "MainCont");
    eng::SceneObject* ui = SceneObjectHelper::getChildByName(main, "UI");

    unlockByRewAdBtn.reset(
        componentOf<eng::Button>(SceneObjectHelper::getChildByName(ui, "UnlockByRewardedAd")));
    unlockByMoneyBtn.reset(
        componentOf<eng::Button>(SceneObjectHelper::getChildByName(ui, "UnlockByMoneyBtn")));
    bind(unlockByRewAdBtn.get(), this, &Shop::onUnlockByRewAdClick);
    bind(unlockByMoneyBtn.get(), this, &Shop::onUnlockByMoneyClick);

    if (eng::SceneObject* watch = SceneObjectHelper::getChildByName(ui, "WatchAdsToUnlockBtn")) {
        watchAdsToUnlockBtn.reset(watch->getComponent<eng::Button>());
        watchAdsToUnlockStatedBtn.reset(watch->getComponent<ButtonStated>());
        bind(watchAdsToUnlockBtn.get(), this, &Shop::onWatchAdsToUnlockClick);
        watch->setActive(false);
    }

    // The close control.
    if (eng::Button* closeBtn = componentOf<eng::Button>(SceneObjectHelper::getChildByName(ui, "CloseBtn"))) {
        eng::Ref<Shop> ref(this);
        closeBtn->onClick.addListener([ref] {
            if (Shop* s = ref.get()) s->close(true);
        });
    }

    prevSubstoreBtn.reset(componentOf<eng::Button>(SceneObjectHelper::getChildByName(ui, "SubstorePrevBtn")));
    nextSubstoreBtn.reset(componentOf<eng::Button>(SceneObjectHelper::getChildByName(ui, "SubstoreNextBtn")));
    bind(prevSubstoreBtn.get(), this, &Shop::onPrevSubstoreClick);
    bind(nextSubstoreBtn.get(), this, &Shop::onNextSubstoreClick);

    if (eng::Button* money = unlockByMoneyBtn.get()) {
        // This child is more than a look: while it is active, onUnlockByMoneyClick() ignores the
        // click.
        unlockByMoneyBtnInactive.reset(SceneObjectHelper::getChildByName(money->object(), "Inactive"));
        show(unlockByMoneyBtnInactive.get(), false);
        unlockByMoneyCostTF.reset(
            componentOf<eng::Text>(SceneObjectHelper::getChildByName(money->object(), "PriceTF")));
    }
    show(unlockByRewAdBtn, false);
    show(unlockByMoneyBtn, false);

    // The counterpart of bind() for stated buttons, which also fills the Ref and hides the button.
    // A missing button leaves its Ref empty, and that alone makes usesSecondLayout() false.
    auto stated = [&](eng::Ref<ButtonStated>& slot, const char* name, void (Shop::*fn)()) {
        ButtonStated* b = componentOf<ButtonStated>(SceneObjectHelper::getChildByName(ui, name));
        if (!b) return;
        slot.reset(b);
        eng::Ref<Shop> ref(this);
        b->addOnClickListener([ref, fn] {
            if (Shop* s = ref.get()) (s->*fn)();
        });
        b->object()->setActive(false);
    };
    stated(rewardMoneyBtn, "RewardMoneyBtn", &Shop::onRewardMoneyClick);
    stated(rewardUnlockRandomBtn, "RewardUnlockRandomBtn", &Shop::onRewardUnlockRandomClick);
    stated(moneyUnlockRandomBtn, "MoneyUnlockRandomBtn", &Shop::onMoneyUnlockRandomClick);

    // The click blocker: an invisible picture over the whole canvas, above the shop, that takes
    // every touch while the reveal runs.
    if (eng::Canvas* canvas = holdingCanvas()) {
        eng::SceneObject* blocker = eng::SceneObject::create("Clicks_Blocker", &canvas->transform());
        auto* rect = blocker->addComponent<eng::RectTransform>();
        rect->setAnchors(eng::Vec2(0, 0), eng::Vec2(1, 1));
        rect->setOffsetMin(eng::Vec2(-5, -5));
        rect->setOffsetMax(eng::Vec2(5, 5));
        blocker->addComponent<eng::Image>()->color = eng::Color(1, 1, 1, 0);
        blocker->setActive(false);
        clicksBlockerObj.reset(blocker);
    }

    if (eng::SceneObject* effect = SceneObjectHelper::getChildByName(object(), "UnlockEffect")) {
        unlockEffect.reset(effect);
        particles::stop(effect, false);
        effect->setActive(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Open and close

void Shop::open(bool) {
    // isActive starts out true in the class, so open() does nothing until it has been cleared, as
    // close() does.
    if (isActive) return;
    isActive = true;
    // Locks are evaluated first because the page and button choices below depend on which items
    // are still locked.
    initStores();
    object()->setActive(true);
    show(clicksBlockerObj.get(), false);
    // A slot still short of adverts can carry the mark without being usable, so the mark does not
    // survive into a new visit. Items that need no more adverts keep theirs.
    if (Slot* last = lastSelectedSlot.get(); last && last->lockedByAds()) last->deselect();
    lastSelectedSlot.reset();
    openLastStore();
    updateUnlockBtns();
}

void Shop::close(bool) {
    if (!isActive) return;
    isActive = false;
    updateShopItems();
    object()->setActive(false);
}

// Reads the saved page as two numbers: "1_2" opens stores[1] at sub-page 2. Text with no
// underscore or more than one, a part that is not a number, or a store index past the end leaves
// the current page as it is.
void Shop::openLastStore() {
    const std::string* saved = setLastUsedStoreOnOpen ? lastUsedStore() : nullptr;
    if (!saved) return;
    const size_t sep = saved->find('_');
    if (sep == std::string::npos || saved->find('_', sep + 1) != std::string::npos) return;
    const int storeIdx = parsePart(std::string_view(*saved).substr(0, sep));
    const int subIdx = parsePart(std::string_view(*saved).substr(sep + 1));
    if (storeIdx < 0 || subIdx < 0 || storeIdx >= int(stores.size())) return;
    setActiveStore(stores[size_t(storeIdx)].get(), false);
    if (Store* s = activeStore.get()) s->setActiveSubstore(subIdx);
    // setActiveStore() refreshed the buttons before the sub-page was set, so they are derived
    // again here.
    updateUnlockBtns();
    updateSubstoresBtns();
}

// ---------------------------------------------------------------------------------------------
// Pages and sub-pages

void Shop::setActiveStore(Store* store, bool animateChange) {
    // A null or already active store skips the switch, but the steps below still run, so such a
    // call still refreshes the tabs, the preview and the buttons.
    if (store && store != activeStore.get()) {
        if (Store* old = activeStore.get()) old->setActive(false, animateChange);
        store->setActive(true, animateChange);
        activeStore.reset(store);
    }
    for (const eng::Ref<StoreSelectBtn>& b : storeSelectBtns)
        if (b) b->store.get() == activeStore.get() ? b->select() : b->deselect();
    if (Slot* last = lastSelectedSlot.get(); last && last->lockedByAds()) last->deselect();
    // Must come before updateUnlockBtns(), which reads this slot to decide whether a preview is on
    // show.
    lastSelectedSlot.reset();
    updateUnlockBtns();
    updateSubstoresBtns();
}

void Shop::onPrevSubstoreClick() {
    if (Store* s = activeStore.get()) s->switchPrevSubStore(true);
    updateSubstoresBtns();
}

void Shop::onNextSubstoreClick() {
    if (Store* s = activeStore.get()) s->switchNextSubStore(true);
    updateSubstoresBtns();
}

void Shop::updateSubstoresBtns() {
    const Store* s = activeStore.get();
    show(prevSubstoreBtn, s && s->hasPrevSubstore());
    show(nextSubstoreBtn, s && s->hasNextSubstore());
}

// ---------------------------------------------------------------------------------------------
// Unlock buttons and their actions

bool Shop::usesSecondLayout() const {
    // updateUnlockBtns2() uses some of these buttons without a null check and relies on this test.
    // With one of them missing, the first layout's rules run instead.
    return rewardMoneyBtn && rewardUnlockRandomBtn && moneyUnlockRandomBtn;
}

void Shop::updateUnlockBtns() { usesSecondLayout() ? updateUnlockBtns2() : updateUnlockBtns1(); }

void Shop::updateUnlockBtns1() {
    if (ButtonStated* b = watchAdsToUnlockStatedBtn.get()) b->setDisabled(!APIManager::IsRewardedAdReady());
    Store* store = activeStore.get();
    const bool canUnlock = store && haveUnlockedItems(store);
    const bool unsellable = store && store->unsellable;
    const bool advertReady = APIManager::IsRewardedAdReady();
    const Slot* last = lastSelectedSlot.get();
    // A preview is a chosen slot that still lacks adverts, say with 1 of 3 watched. The random
    // purchase then gives way to the button that plays the next advert.
    const bool preview = last && last->lockedByAds();
    const bool sliding = store && store->isSwitchStoreAnim;
    const int money = getNumMoney();
    const int price = unlockRandomPrice();

    if (!unsellable && canUnlock && !preview) {
        if (sliding) {
            show(unlockByRewAdBtn, false);
            show(unlockByMoneyBtn, false);
            show(watchAdsToUnlockBtn, false);
            return;
        }
        show(unlockByMoneyBtn, true);
        // The button's own picture and the Inactive child are opposites: at a price of 300, a
        // balance of 250 shows the child, and a balance of exactly 300 shows the picture.
        if (auto* picture = componentOf<eng::Image>(unlockByMoneyBtn ? unlockByMoneyBtn->object() : nullptr))
            picture->setEnabled(money >= price);
        show(unlockByMoneyBtnInactive.get(), money < price);
    } else {
        show(unlockByMoneyBtn, false);
    }
    // This advert pays the default reward and not an item, so it does not depend on canUnlock and
    // can stay on show when nothing is left to unlock.
    show(unlockByRewAdBtn, advertReady && !preview && !unsellable);
    if (eng::Text* tf = unlockByMoneyCostTF.get()) {
        const std::string text = std::to_string(price);
        if (tf->text != text) tf->setText(text);
    }
    show(watchAdsToUnlockBtn, preview);
}

void Shop::updateUnlockBtns2() {
    Store* store = activeStore.get();
    const bool canUnlock = store && haveUnlockedItems(store);
    const bool unsellable = store && store->unsellable;
    const bool advertReady = APIManager::IsRewardedAdReady();
    const Slot* last = lastSelectedSlot.get();
    const bool preview = last && last->lockedByAds();
    const bool sliding = store && store->isSwitchStoreAnim;

    // Without a ready advert these buttons are disabled but may stay visible, whereas the first
    // layout hides unlockByRewAdBtn.
    for (ButtonStated* b :
         {watchAdsToUnlockStatedBtn.get(), rewardMoneyBtn.get(), rewardUnlockRandomBtn.get()})
        if (b) b->setDisabled(!advertReady);
    // Testing isRandomUnlockItemAnim here takes the random unlock buttons away while a reveal
    // runs. A preview still gets its advert button, since those adverts count towards one
    // particular slot and not towards a random item.
    if (unsellable || !canUnlock || isRandomUnlockItemAnim) {
        show(rewardMoneyBtn, false);
        show(rewardUnlockRandomBtn, false);
        show(moneyUnlockRandomBtn, false);
        show(watchAdsToUnlockBtn, preview);
        return;
    }
    if (sliding) {
        show(rewardMoneyBtn, false);
        show(rewardUnlockRandomBtn, false);
        show(moneyUnlockRandomBtn, false);
        show(watchAdsToUnlockBtn, false);
        return;
    }
    if (watchAdsToUnlockBtn && preview) {
        show(watchAdsToUnlockBtn, true);
        show(rewardMoneyBtn, false);
        show(rewardUnlockRandomBtn, false);
        show(moneyUnlockRandomBtn, false);
        return;
    }
    show(watchAdsToUnlockBtn, false);
    if (store->hasUnlockRandomByReward) {
        show(rewardUnlockRandomBtn, true);
    } else if (store->hasMoneyByReward) {
        show(rewardMoneyBtn, true);
        // Writing the texts means walking the button's children, and this runs each frame, so it
        // happens only when the amount changes. The initial -1 makes the first real amount count
        // as a change.
        if (store->numMoneyPerReward != lastPerRewardMoneyValue) {
            lastPerRewardMoneyValue = store->numMoneyPerReward;
            writeMoneyTexts(rewardMoneyBtn->object(), lastPerRewardMoneyValue);
        }
    }
    if (store->hasUnlockRandomMoney) {
        const int price = store->getUnlockByMoneyPrice();
        moneyUnlockRandomBtn->setDisabled(getNumMoney() < price);
        show(moneyUnlockRandomBtn, true);
        if (price != lastUnlockByMoneyPrice) {
            lastUnlockByMoneyPrice = price;
            writeMoneyTexts(moneyUnlockRandomBtn->object(), price);
        }
    }
}

void Shop::onRewardMoneyClick() {
    showRewardedAd(
        kShopMoneyPlacement,
        [] {
            // The amount is read when the reward arrives, from the page active at that moment. The
            // callback captures nothing and asks for the live shop, because the scene may have
            // changed while the advert ran.
            if (Shop* s = current(); s && s->activeStore) addMoney(s->activeStore->numMoneyPerReward);
        },
        [] { onRewardedAdFail(); });
}

void Shop::onRewardUnlockRandomClick() {
    showRewardedAd(
        kShopEntryPlacement,
        [] {
            if (Shop* s = current()) s->unlockRandomItem(true);
        },
        [] { onRewardedAdFail(); });
}

void Shop::onMoneyUnlockRandomClick() {
    Store* store = activeStore.get();
    if (!store) return;
    // Read once, before addUnlockByMoney() counts this purchase and may move the price, so the
    // check and the charge use the same number.
    const int price = store->getUnlockByMoneyPrice();
    if (getNumMoney() < price) return;
    removeMoney(price);
    store->addUnlockByMoney();
    unlockRandomItem(true);
}

// Empty callbacks select the default reward, diamonds, so this button unlocks no item although it
// shares its placement with the second layout's random unlock.
void Shop::onUnlockByRewAdClick() { showRewardedAd(kShopEntryPlacement, {}, {}); }

void Shop::onUnlockByMoneyClick() {
    if (unlockByMoneyBtnInactive && unlockByMoneyBtnInactive->activeSelf()) return;
    const int price = unlockRandomPrice();
    if (getNumMoney() >= price) {
        removeMoney(price);
        unlockRandomItem(false);
    }
    updateUnlockBtns();
}

void Shop::onWatchAdsToUnlockClick() {
    showRewardedAd(
        kSlotUnlockPlacement,
        [] {
            Shop* s = current();
            if (!s) return;
            // The slot is looked up when the reward arrives. If the choice has been cleared by
            // then, for instance by a page change, no advert is counted.
            if (Slot* slot = s->lastSelectedSlot.get()) slot->addUnlockAdReward();
            s->updateUnlockBtns();
        },
        [] { onRewardedAdFail(); });
}

void Shop::setUnlockEffectAt(eng::Vec3 position) {
    eng::SceneObject* effect = unlockEffect.get();
    if (!effect) return;
    effect->setActive(true);
    eng::Transform& t = effect->transform();
    // Only x and y follow the given position; the effect keeps its own z and so its depth.
    t.setPosition(eng::Vec3(position.x, position.y, t.position().z));
    particles::stop(effect, true);
    particles::play(effect);
    // Particles draw in the scene, below the interface: a picture on the effect bursts instead.
    if (auto* group = effect->getComponent<eng::CanvasGroup>()) {
        // A fade left from the previous unlock could otherwise finish during this one, and its
        // onComplete would hide the new burst. Alpha and scale are then reset, because a finished
        // burst leaves them at 0 and 1.2.
        eng::tweens().kill(effect);
        group->alpha = 1;
        t.setLocalScale(eng::Vec3(0.2f, 0.2f, 1));
        eng::Ref<eng::SceneObject> ref(effect);
        // The growth starts fast and the fade starts slowly, so the picture is large before it
        // vanishes: halfway, at 0.25 seconds, the scale is about 0.95 and alpha is still 0.75.
        eng::tweens()
            .scale(t, eng::Vec3(1.2f, 1.2f, 1), 0.5f)
            .setEase(eng::Ease::OutQuad)
            .setUpdate(eng::TweenUpdate::Real);
        eng::tweens()
            .to(
                effect, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, 0.5f)
            .setEase(eng::Ease::InQuad)
            .setUpdate(eng::TweenUpdate::Real)
            .onComplete([ref] {
                if (ref) ref->setActive(false);
            });
    }
}

// ---------------------------------------------------------------------------------------------
// Per frame, while the screen is shown

void Shop::update() {
    // Polled each frame, since the balance, advert readiness and page slides can change without a
    // call to this refresh.
    updateUnlockBtns();
    for (size_t i = 0; i < stores.size(); ++i)
        if (stores[i].get() == activeStore.get() && activeStore) {
            const std::string page = std::to_string(i) + "_" + std::to_string(activeStore->curActiveSubStore);
            const std::string* saved = lastUsedStore();
            if (!saved || *saved != page) setLastUsedStore(page);
            break;
        }
}

void Shop::lateUpdate() {
    eng::Canvas* canvas = holdingCanvas();
    if (isClicksBlocked && timeClickBlocks < 1000) {
        timeClickBlocks += eng::time().deltaTime;
        if (timeClickBlocks >= kMaxClickBlockSec) {
            isClicksBlocked = false;
            if (canvas) canvas->touchInput = true;
        }
    }
    // Acts only when the advert state flips. Setting touchInput every frame would undo the time
    // limit above while the same advert is still reported as active. An advert that ends sooner
    // gives touches back here, and the timer, still running, later sets the same value again.
    if (const bool adsActive = APIManager::IsAdORRewardedActive(); adsActive != isAdsActive) {
        isAdsActive = adsActive;
        if (canvas) canvas->touchInput = !adsActive;
        if (adsActive) {
            timeClickBlocks = 0;
            isClicksBlocked = true;
        }
    }
}

} // namespace tb
