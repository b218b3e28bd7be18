/*
 * Takes one gift box through its life: offer, opening, reveal, pick-up and close. activate()
 * decides whether the gift is free and what it holds, then onOpenGiftClick() leads to openGift(),
 * either directly or through a rewarded advert. A timer then runs showReward(), and the pick-up
 * button either unlocks the shop item or sends the diamonds flying before closeWindow() reports
 * back. The flags isActive, giftOpened and isClosing guard these steps against repeated taps and
 * late callbacks, and nothing here clears them again. Delayed work holds a Ref to the window and
 * tests it first, since the window may be gone by then.
 */
#include "game/ui/gift_window.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/core/platform.h"
#include "game/core/saved_counter.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/level_state.h"
#include "game/ui/button_stated.h"
#include "game/ui/canvas_fade.h"
#include "game/ui/fly_money.h"
#include "game/ui/reward_screen_parts.h"
#include "game/ui/shop.h"
#include <algorithm>

namespace tb {

void GiftWindowIntMinMax::reflect(eng::Reflector<GiftWindowIntMinMax>& r) {
    r.field("min", &GiftWindowIntMinMax::min).field("max", &GiftWindowIntMinMax::max);
}

ENG_COMPONENT(GiftWindow, 0);

namespace {
// Shared by every button that animateBtnApear grows, so one kill by this id reaches them all.
constexpr const char* kBtnAnimId = "GiftWindowBtnAnim";
constexpr const char* kOpenBtnPulseId = "GiftOpenBtn";
constexpr const char* kClosedGiftId = "ClosedGiftTween";
constexpr const char* kPickUpBtnId = "PickUpBtnTween";
// The reward shows once the box has shaken this long (real seconds).
constexpr float kRevealDelay = 1.56f;
// Longer than the 0.2 s in which the pick-up button shrinks, so that animation ends before the
// window goes.
constexpr float kCloseDelay = 0.3f;
// An opened gift's diamonds not landed yet: its coins pay out of it, and what a closed game left
// there is paid when the next window is made.
PerRun<SavedCounter> s_giftBank{SavedCounter{"GiftCollected_NumDiamonds"}};

// Gives null both for an empty reference and for an object without a Button, so callers test one
// result.
eng::Button* buttonOf(const eng::Ref<eng::SceneObject>& o) {
    return o ? o->getComponent<eng::Button>() : nullptr;
}

void setInteractable(const eng::Ref<eng::SceneObject>& o, bool on) {
    if (eng::Button* b = buttonOf(o)) b->interactable = on;
}

// Does nothing for an element that was not found in the scene, which lets the steps below run on a
// partly built window.
void setShown(const eng::Ref<eng::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

// A pause, then a swell to 1.1 times the button's x scale and back, forever.
void pulse(eng::SceneObject* btn, const char* id) {
    eng::Transform& t = btn->transform();
    // Yoyo plays the sequence backwards on every second pass, so the half-second pause is met at
    // the end of one cycle and again at the start of the next: the swells are a second of rest
    // apart. It loops until killed by its id.
    eng::tweens()
        .sequence()
        .appendInterval(0.5f)
        .append(eng::tweens().scale(t, t.localScale().x * 1.1f, 0.25f).setEase(eng::Ease::InOutQuad))
        .setLoops(-1, eng::LoopType::Yoyo)
        .setId(id)
        .setTarget(btn)
        .setUpdate(eng::TweenUpdate::Real);
}

// Strips blanks at both ends: " Axe " gives "Axe". Text of blanks alone gives an empty string, and
// that early return also guarantees that the second search finds a character.
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The list must not be empty, or index 0 would already be out of range; both callers check first.
// The upper bound is exclusive, so three elements give an index of 0, 1 or 2.
template <class T> const T& pickOne(const std::vector<T>& v) {
    return v[size_t(eng::random().range(0, int(v.size())))];
}
} // namespace

// With the default range this gives 50 to 149.
int GiftWindowIntMinMax::getRandValue() const { return eng::random().range(min, max); }

// --- Class-wide ---------------------------------------------------------------------------------

void GiftWindow::Activate(std::function<void()> closeCallback) {
    // Without a window in the scene the request is dropped and the callback with it.
    if (GiftWindow* w = current()) w->activate(std::move(closeCallback));
}
bool GiftWindow::IsActive() { return current() && current()->isActive; }
void GiftWindow::Close() {
    if (GiftWindow* w = current()) w->closeWindow();
}

bool GiftWindow::usedFreeGift() {
    // The store is read once per run; after that the cached 0 or 1 answers. Any stored value other
    // than 1 counts as a free gift still to be had.
    if (*s_usedFreeGift < 0) *s_usedFreeGift = eng::store().getInt(kUsedFreeGiftKey, 0) == 1 ? 1 : 0;
    return *s_usedFreeGift == 1;
}

void GiftWindow::setUsedFreeGift(bool used) {
    *s_usedFreeGift = used ? 1 : 0;
    // The cache and the store change together, because usedFreeGift() does not look at the store
    // again once the cache is filled.
    eng::store().setInt(kUsedFreeGiftKey, *s_usedFreeGift);
    eng::store().save();
}

// --- Creation -------------------------------------------------------------------------------------

void GiftWindow::awake() {
    // Registered before the window switches itself off below, so the static functions can reach it
    // while it is hidden.
    s_current->reset(this);
    // Done before this window can open a gift of its own, so the balance handed over is purely
    // what earlier gifts left behind.
    if (s_giftBank->get() > 0) payFromBank(*s_giftBank, s_giftBank->get());
    const eng::SceneObject* self = object();
    // A missing parent gives an empty reference, so a scene without "Gift" leaves its four
    // children empty too instead of reading through null.
    auto child = [](const eng::SceneObject* parent, const char* name) {
        return eng::Ref<eng::SceneObject>(parent ? SceneObjectHelper::getChildByName(parent, name) : nullptr);
    };
    giftCont = child(self, "Gift");
    closedGift = child(giftCont.get(), "ClosedGift");
    openedGift = child(giftCont.get(), "OpenedGift");
    giftRewardDiamondsCont = child(giftCont.get(), "GiftRewardDiamonds");
    giftRewardItemsCont = child(giftCont.get(), "GiftRewardItems");
    giftOpenBtn = child(self, "GetGiftBtn");
    giftOpenFreeBtn = child(self, "GetGiftBtnFree");
    noThanksBtn = child(self, "NoThanksBtn");
    pickUpBtn = child(self, "PickUpBtn");
    flyMoneyCont = child(self, "FlyMoneyCont");
    if (eng::SceneObject* tf = child(giftRewardDiamondsCont.get(), "NumTF").get())
        numTF.reset(tf->getComponent<eng::Text>());

    // Only the paid button is listed: the free one does not depend on an advert being ready.
    if (giftOpenBtn)
        if (ButtonStated* stated = giftOpenBtn->getComponent<ButtonStated>())
            allRewardedButtons.emplace_back(stated);
    // The resting pose is recorded here, before any tween has touched the box. Every later wobble
    // starts from it and restoreClosedGift() returns to it.
    if (closedGift) {
        const eng::Transform& t = closedGift->transform();
        closedGiftRotation = t.localRotation();
        closedGiftPosition = t.localPosition();
        closedGiftScale = t.localScale();
    }

    eng::Ref<GiftWindow> ref(this);
    auto bind = [ref](void (GiftWindow::*action)()) {
        return [ref, action] {
            if (GiftWindow* w = ref.get()) (w->*action)();
        };
    };
    // Both buttons share one handler; isFreeGift, not the button pressed, decides whether an
    // advert is asked for.
    for (const eng::Ref<eng::SceneObject>* b : {&giftOpenBtn, &giftOpenFreeBtn})
        if (eng::Button* button = buttonOf(*b))
            button->onClick.addListener(bind(&GiftWindow::onOpenGiftClick));
    if (eng::Button* button = buttonOf(noThanksBtn))
        button->onClick.addListener(bind(&GiftWindow::closeWindow));
    object()->setActive(false);
}

void GiftWindow::onDestroy() {
    // Another window may have registered itself before this one is destroyed; clearing without the
    // test would unregister that newer window.
    if (s_current->get() == this) s_current->reset();
}

void GiftWindow::later(float seconds, void (GiftWindow::*fn)()) {
    eng::Ref<GiftWindow> ref(this);
    platform::delayedCall(seconds, [ref, fn] {
        if (GiftWindow* w = ref.get()) (w->*fn)();
    });
}

// --- Opening --------------------------------------------------------------------------------------

void GiftWindow::activate(std::function<void()> callback) {
    // A second activation is ignored entirely, its callback included.
    if (isActive) return;
    isActive = true;
    // The flag has to be read before the next line sets it, otherwise no gift would ever be free.
    // It is used up by the offer, not by the opening.
    isFreeGift = !usedFreeGift();
    setUsedFreeGift(true);
    // Rolled even when the gift turns out to be an item; the amount then goes unused.
    curGiftNumMoney = giftMoneyRange.getRandValue();

    eng::tweens().kill(kBtnAnimId, true);
    // Pulsing waits for the growth to finish because pulse() measures the button's current scale;
    // started at once, it would take a tenth of the size as its base.
    if (giftOpenBtn) {
        eng::Ref<eng::SceneObject> btn = giftOpenBtn;
        animateBtnApear(giftOpenBtn.get(), [btn] {
            if (btn) pulse(btn.get(), kOpenBtnPulseId);
        });
    }

    closeCallback = std::move(callback);
    object()->setActive(true);
    setShown(giftRewardDiamondsCont, false);
    setShown(giftRewardItemsCont, false);
    setShown(pickUpBtn, false);

    // Must run after isFreeGift is set and before it is used below, since it can turn a free gift
    // into a paid one.
    chooseGift();

    // The coins are hidden one by one as well as through their container, so switching the
    // container on later does not show them all at once.
    if (flyMoneyCont) {
        for (eng::Transform* coin : flyMoneyCont->transform().children())
            coin->object()->setActive(false);
        flyMoneyCont->setActive(false);
    }
    // Made transparent first, so the window fades in from nothing instead of flashing at full
    // strength.
    fadeGroup(object())->alpha = 0;
    fadeGroupTo(object(), 1, 0.4f, eng::Ease::OutQuad);

    setShown(closedGift, true);
    setShown(openedGift, false);
    setShown(noThanksBtn, false);
    // A free gift has no decline button; it can only be opened.
    if (!isFreeGift) {
        eng::Ref<GiftWindow> ref(this);
        platform::delayedCall(notThanksBtnApearDelay, [ref] {
            GiftWindow* w = ref.get();
            // Declining ends once the gift is opened.
            if (w && !w->giftOpened && !w->isClosing) w->animateBtnApear(w->noThanksBtn.get(), {});
        });
    }

    wobbleClosedGift();

    // Has to follow animateBtnApear() above, which switched the paid button on whatever the gift.
    // These two lines leave just one of the two open buttons showing.
    setShown(giftOpenBtn, !isFreeGift);
    setShown(giftOpenFreeBtn, isFreeGift);

    // Tapping the box opens it too.
    if (closedGift && !closedGift->getComponent<eng::Button>()) {
        // Added only when the box has no Button yet, so the component and its listener are not
        // doubled.
        eng::Button* b = closedGift->addComponent<eng::Button>();
        b->transition = eng::ButtonTransition::None;
        eng::Ref<GiftWindow> ref(this);
        b->onClick.addListener([ref] {
            if (GiftWindow* w = ref.get()) w->onOpenGiftClick();
        });
    }
}

// Collects the pictures of items still locked in the shop, then rolls between an item and
// diamonds. For a free gift the roll is replaced by a pick from freeGiftsItems; if that list
// yields nothing, the gift becomes paid and the roll stands. Without a shop or a picture container
// there are no candidates, which leaves diamonds.
void GiftWindow::chooseGift() {
    giftItem.reset();
    availableItems.clear();
    Shop* shop = Shop::current();
    if (giftRewardItemsCont && shop) {
        const std::vector<std::string> locked = shop->getAllLockedItems(false);
        for (eng::Transform* ch : giftRewardItemsCont->transform().children()) {
            eng::SceneObject* item = ch->object();
            // Every picture is switched off, locked or not, so that showReward() can switch on the
            // chosen one alone.
            item->setActive(false);
            if (std::find(locked.begin(), locked.end(), item->name) != locked.end())
                availableItems.emplace_back(item);
        }
    }
    // With a probability of 50, a roll of 49.9 gives an item and 50.0 gives diamonds; at 0 no roll
    // can give an item. An empty list is ruled out first because pickOne() needs at least one
    // element.
    if (!availableItems.empty() && eng::random().range(0.0f, 100.0f) < itemGiftProbability)
        giftItem = pickOne(availableItems);

    if (!isFreeGift) return;
    std::vector<eng::Ref<eng::SceneObject>> found;
    size_t begin = 0;
    // Cuts the list at its commas. For "Axe, Bow", 8 characters long, the first round ends at 3
    // and takes "Axe"; the second starts at 4, finds no further comma, so ends at 8 and takes
    // "Bow"; begin is then 9 and the loop stops.
    while (!freeGiftsItems.empty() && begin <= freeGiftsItems.size()) {
        const size_t end = std::min(freeGiftsItems.find(',', begin), freeGiftsItems.size());
        const std::string name = trimmed(freeGiftsItems.substr(begin, end - begin));
        begin = end + 1;
        for (const eng::Ref<eng::SceneObject>& item : availableItems)
            if (item && item->name == name) {
                // One picture per listed name, but a name written twice is added twice and so is
                // twice as likely to be picked.
                found.push_back(item);
                break;
            }
    }
    // A list naming no available item makes the first gift a paid one; it still counts as offered.
    isFreeGift = !found.empty();
    if (isFreeGift) giftItem = pickOne(found);
}

void GiftWindow::restoreClosedGift() {
    if (!closedGift) return;
    eng::Transform& t = closedGift->transform();
    t.setLocalRotation(closedGiftRotation);
    t.setLocalScale(closedGiftScale);
    t.setLocalPosition(closedGiftPosition);
}

void GiftWindow::wobbleClosedGift() {
    // Killed before the pose is restored, as a wobble still running would overwrite it on its next
    // step.
    eng::tweens().kill(kClosedGiftId);
    restoreClosedGift();
    if (!closedGift) return;
    eng::Transform& t = closedGift->transform();
    // Each angle is measured from the recorded rotation, not the current one, so repeated swings
    // do not drift.
    auto turn = [&](float degrees) {
        return eng::tweens()
            .rotateLocal(t, closedGiftRotation * eng::Quat::euler(0, 0, degrees), 0.7f)
            .setEase(eng::Ease::InOutQuad);
    };
    // The four turns of 0.7 s take 2.8 s, and so do the four scale passes of 0.7 s: up, down, up,
    // down. Both end where they began, so the endless repeat shows no jump. Changing one duration
    // or count means changing the other.
    eng::tweens()
        .sequence()
        .append(turn(-5))
        .append(turn(0))
        .append(turn(5))
        .append(turn(0))
        .insert(0, eng::tweens()
                       .scale(t, closedGiftScale.x * 1.1f, 0.7f)
                       .setEase(eng::Ease::InOutQuad)
                       .setLoops(4, eng::LoopType::Yoyo))
        .setLoops(-1)
        .setId(kClosedGiftId)
        .setTarget(closedGift.get())
        .setUpdate(eng::TweenUpdate::Real);
}

void GiftWindow::animateBtnApear(eng::SceneObject* btn, std::function<void()> then) {
    // With no button nothing is animated and `then` is not run.
    if (!btn) return;
    btn->setActive(true);
    eng::Transform& t = btn->transform();
    // The scale at the time of the call is taken as the full size, so the button should be at rest
    // when this is called.
    const eng::Vec3 scale = t.localScale();
    t.setLocalScale(scale * 0.1f);
    eng::tweens()
        .scale(t, scale, 0.3f)
        .setEase(eng::Ease::OutBack)
        .setId(kBtnAnimId)
        .setUpdate(eng::TweenUpdate::Real)
        .onComplete([then = std::move(then)] {
            if (then) then();
        });
}

void GiftWindow::update() { updateRewardedAddButtons(); }

void GiftWindow::updateRewardedAddButtons() {
    const bool anyShown =
        std::any_of(allRewardedButtons.begin(), allRewardedButtons.end(),
                    [](const eng::Ref<ButtonStated>& b) { return b && b->object()->activeInHierarchy(); });
    // Readiness is asked for only while a listed button can be seen, and then once per frame for
    // all of them.
    if (!anyShown) return;
    const bool ready = rewardedAdReady();
    for (const eng::Ref<ButtonStated>& b : allRewardedButtons)
        if (b && b->object()->activeInHierarchy()) b->setDisabled(!ready);
}

// --- The gift -------------------------------------------------------------------------------------

void GiftWindow::onOpenGiftClick() {
    // The box, the two open buttons and late taps all end up here; once the gift is open or the
    // window is closing they have no effect.
    if (giftOpened || isClosing) return;
    // Switched off before the advert starts, because its answer comes later and a second tap could
    // ask for another one.
    setInteractable(closedGift, false);
    setInteractable(giftOpenBtn, false);
    setInteractable(giftOpenFreeBtn, false);
    if (isFreeGift || !rewardedAdReady()) {
        openGift();
        return;
    }
    eng::Ref<GiftWindow> ref(this);
    // Brings back the paid button and the box so the player can try again or decline. The free
    // button is left out because a free gift does not take the advert path.
    auto onFail = [ref] {
        GiftWindow* w = ref.get();
        if (!w || w->giftOpened) return;
        setInteractable(w->giftOpenBtn, true);
        setInteractable(w->closedGift, true);
        setShown(w->giftOpenBtn, true);
    };
    showRewardedAd(
        kAdPlacement,
        [ref] {
            if (GiftWindow* w = ref.get()) w->openGift();
        },
        onFail);
}

void GiftWindow::openGift() {
    if (giftOpened) return;
    // Set at once: it stops a second opening from banking the diamonds twice, and it keeps the
    // delayed decline button from appearing.
    giftOpened = true;
    eng::audio().play("gift_open");
    if (noThanksBtn) {
        setInteractable(noThanksBtn, false);
        eng::Transform& t = noThanksBtn->transform();
        t.setLocalPosition(t.localPosition() - eng::Vec3(10000, 0, 0));
        noThanksBtn->setActive(false);
    }
    setShown(giftOpenBtn, false);
    setShown(giftOpenFreeBtn, false);
    // Opened, the diamonds are the player's, even if the game closes before they land.
    if (!giftItem) s_giftBank->set(s_giftBank->get() + curGiftNumMoney);

    // The wobble must be killed before the shake is created, since the shake takes over the same
    // id and would be killed along with it.
    eng::tweens().kill(kClosedGiftId);
    restoreClosedGift();
    if (giftCont) {
        // The shake moves the common parent of the closed box, the opened box and the rewards, so
        // swapping them in showReward() does not interrupt it.
        eng::Transform& t = giftCont->transform();
        eng::tweens()
            .sequence()
            .append(eng::tweens().shakeRotation(t, 2, 3, 10, 90, false).setEase(eng::Ease::InOutSine))
            .join(eng::tweens().shakeScale(t, 2, 0.07f, 10, 90, false).setEase(eng::Ease::InOutSine))
            .setId(kClosedGiftId)
            .setTarget(giftCont.get())
            .setUpdate(eng::TweenUpdate::Real);
    }
    later(kRevealDelay, &GiftWindow::showReward);
}

void GiftWindow::showReward() {
    eng::Ref<GiftWindow> ref(this);
    // The click handler is attached when the button has finished growing, so a tap during the
    // growth collects nothing. Clearing the old listeners first leaves exactly one handler.
    animateBtnApear(pickUpBtn.get(), [ref] {
        GiftWindow* w = ref.get();
        eng::Button* b = w ? buttonOf(w->pickUpBtn) : nullptr;
        if (!b) return;
        b->onClick.removeAllListeners();
        b->onClick.addListener([ref] {
            if (GiftWindow* g = ref.get()) g->onPickUpBtnClick();
        });
        pulse(w->pickUpBtn.get(), kPickUpBtnId);
    });

    eng::SceneObject* shownCont = nullptr;
    if (giftItem) {
        giftItem->setActive(true);
        shownCont = giftRewardItemsCont.get();
    } else {
        if (numTF) numTF->setText(std::to_string(curGiftNumMoney));
        shownCont = giftRewardDiamondsCont.get();
    }
    if (shownCont) {
        shownCont->setActive(true);
        eng::Transform& t = shownCont->transform();
        // The container's own scale is the target: at a scale of 1 the reward grows from 0.1 back
        // to 1.
        const eng::Vec3 scale = t.localScale();
        t.setLocalScale(scale * 0.1f);
        eng::tweens().scale(t, scale, 0.4f).setEase(eng::Ease::OutBack).setUpdate(eng::TweenUpdate::Real);
    }
    setShown(closedGift, false);
    setShown(openedGift, true);
}

void GiftWindow::onPickUpBtnClick() {
    if (!pickUpBtn || isClosing) return;
    // Keeps a second press from unlocking the item or starting the coins again.
    setInteractable(pickUpBtn, false);
    // The pulse and the shrink both write the button's scale, so the pulse has to stop first; the
    // shrink then reuses its id.
    eng::tweens().kill(kPickUpBtnId);
    eng::tweens()
        .scale(pickUpBtn->transform(), 0.01f, 0.2f)
        .setEase(eng::Ease::InSine)
        .setId(kPickUpBtnId)
        .setUpdate(eng::TweenUpdate::Real);
    if (giftItem) {
        // The picture's object name serves as the shop item's identifier. With no shop nothing is
        // unlocked, but the window still closes.
        if (Shop* shop = Shop::current()) shop->unlockItem(giftItem->name, true, "", false);
        later(kCloseDelay, &GiftWindow::closeWindow);
    } else {
        pickMoney();
    }
}

void GiftWindow::pickMoney() {
    const eng::Vec3 from =
        giftRewardDiamondsCont ? giftRewardDiamondsCont->transform().position() : eng::Vec3();
    eng::Ref<GiftWindow> ref(this);
    // No timer here: the window stays open until flyMoney() reports the end. The coins draw on the
    // bank that openGift() filled, not on a separate amount.
    flyMoney(flyMoneyCont.get(), from, curGiftNumMoney, *s_giftBank, [ref] {
        if (GiftWindow* w = ref.get()) w->closeWindow();
    });
}

// --- Closing --------------------------------------------------------------------------------------

void GiftWindow::closeWindow() {
    // Ignores a window that was never activated or is already closing, so the level controller
    // hears of the closing at most once.
    if (!isActive || isClosing) return;
    // Set before the call below, so a handler that closes the window again returns at the test
    // above.
    isClosing = true;
    LevelLinks::call(LevelLinks::get().onGiftWindowClosed);
    object()->setActive(false);
}

void GiftWindow::reflect(eng::ComponentReflector& r) {
    r.field("freeGiftsItems", &GiftWindow::freeGiftsItems)
        .field("itemGiftProbability", &GiftWindow::itemGiftProbability)
        .field("giftMoneyRange", &GiftWindow::giftMoneyRange)
        .field("notThanksBtnApearDelay", &GiftWindow::notThanksBtnApearDelay)
        .atLeast(0);
}

} // namespace tb
