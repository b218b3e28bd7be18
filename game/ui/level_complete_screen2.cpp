/*
 * Runs the end of a won level: it fills a level item's picture, then lets the player take the
 * item, multiply the win's diamonds or go on. awake finds the parts and hides the screen; activate
 * works out the percentages, and 0.4 seconds later the fill starts, whose end decides which
 * buttons appear. The saved diamond counter links these steps: activate empties it unless a
 * multiplier can be offered, and then it waits for pickMoney. Advert answers arrive in static
 * functions, which find the screen through s_current and the flow through lastRewardClickBtn. Once
 * m_buttonsOff is set, they are dropped.
 */
#include "game/ui/level_complete_screen2.h"
#include "engine/content/reflection.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/particles.h"
#include "game/core/saved_counter.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/ui/button_stated.h"
#include "game/ui/fly_money.h"
#include "game/ui/item_progress.h"
#include "game/ui/outcome_screens.h"
#include "game/ui/reward_screen_parts.h"
#include "game/ui/shop.h"
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

namespace tb {

ENG_COMPONENT(LevelCompleteScreen2, 0);

void LevelCompleteScreen2::reflect(eng::ComponentReflector& r) {
    r.field("moneyMultipliers", &LevelCompleteScreen2::moneyMultipliers)
        .field("moneyMultipliersChangeDelay", &LevelCompleteScreen2::moneyMultipliersChangeDelay)
        .field("nextBtnShowDelay", &LevelCompleteScreen2::nextBtnShowDelay);
}

namespace {
PerRun<SavedCounter> s_collectedDiamonds{SavedCounter{"LCSCollected_NumDiamonds2"}};

// The next, lose-it and multiplier flows end here, at once or when the coins have flown; taking
// the item ends through closeRewardScreenLater instead.
void closeScreen() { LevelLinks::call(LevelLinks::get().onFSClose); }

// The level item the win brought closer, unless the player owns it already (the win reached its
// level, or it was won elsewhere): an owned item is not offered again, and the screen goes on as
// with no item.
std::optional<Shop::CurrentLockedLevelData> levelItem() {
    std::optional<Shop::CurrentLockedLevelData> data = Shop::GetCurrentLockedLevelData();
    if (data && Shop::current()->ownsItem(data->itemName)) return std::nullopt;
    return data;
}
} // namespace

// --- Class-wide ---------------------------------------------------------------------------------

void LevelCompleteScreen2::addColectedDiamonds(int num) { s_collectedDiamonds->add(num); }

int LevelCompleteScreen2::collectedDiamonds() { return s_collectedDiamonds->get(); }

void LevelCompleteScreen2::Activate(bool animateFade, std::function<void()> closeCallback) {
    // With no screen in the scene nothing happens: the callback is dropped and the diamonds stay
    // banked.
    if (LevelCompleteScreen2* s = current()) s->activate(animateFade, std::move(closeCallback));
}

std::string LevelCompleteScreen2::curItem() {
    const std::optional<Shop::CurrentLockedLevelData> data = levelItem();
    return data ? data->itemName : std::string();
}

void LevelCompleteScreen2::showRewardedAd(const std::string& placement) {
    // The tb:: is needed: inside the class the plain name finds the one-argument member, which
    // hides the free function.
    tb::showRewardedAd(
        placement, [] { OnRewardedAdReward(); }, [] { OnReawardAdFail(); });
}

void LevelCompleteScreen2::OnRewardedAdReward() {
    LevelCompleteScreen2* s = current();
    // A late answer after the screen began leaving pays nothing twice.
    if (!s || s->m_buttonsOff) return;
    // The null test matters: on a screen without a multiplier button both refs may be empty and
    // would otherwise compare equal, sending the reward to the wrong flow.
    if (s->lastRewardClickBtn && s->lastRewardClickBtn == s->moneyMultiplierBtn)
        s->onMultiplierReward();
    else
        s->useItem();
}

void LevelCompleteScreen2::OnReawardAdFail() {
    LevelCompleteScreen2* s = current();
    if (!s || s->m_buttonsOff) return;
    if (s->lastRewardClickBtn && s->lastRewardClickBtn == s->moneyMultiplierBtn) {
        s->onMultiplierFail();
    } else if (s->useBtn) {
        // A tween still running on the button is brought to its end first, so that it cannot work
        // against the show that follows.
        eng::tweens().complete(s->useBtn.get());
        animateShowBtn(s->useBtn.get(), 0);
    }
}

std::vector<float> LevelCompleteScreen2::parseMoneyMultipliers(std::string_view text) {
    std::vector<float> out;
    // Each round cuts off the text up to the next comma. "1.5, +2,,x,3" gives 1.5, 2 and 3: the
    // empty entry is passed over silently, "x" with a warning. The result may be empty, which
    // turns the multiplier off.
    while (!text.empty()) {
        const size_t comma = text.find(',');
        std::string_view entry = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t first = entry.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) continue;
        entry = entry.substr(first, entry.find_last_not_of(" \t\r\n") - first + 1);
        // from_chars accepts a minus sign but no plus sign. A lone "+" becomes empty here and is
        // then rejected as not a number.
        if (entry.front() == '+') entry.remove_prefix(1);
        float value = 0;
        // from_chars ignores the locale, so the decimal sign is a point everywhere. It stops at
        // the first character it cannot use, hence the test of end, which rejects "2x"; it also
        // reads "inf" and "nan", hence the test for finite values.
        const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
        // A factor that is no finite number would make the amount meaningless.
        if (ec != std::errc() || end != entry.data() + entry.size() || !std::isfinite(value)) {
            // The entry is a view into the list with no terminating zero, so its length has to be
            // passed along.
            eng::log::warning("level complete screen 2: multiplier '%.*s' is not a number, skipped",
                              int(entry.size()), entry.data());
            continue;
        }
        out.push_back(value);
    }
    return out;
}

int LevelCompleteScreen2::multipliedDiamonds(float factor, int diamonds) {
    // The default rounding mode rounds halves to the even neighbour.
    const float amount = std::nearbyint(factor * float(diamonds));
    // The clamp is done in double because float cannot hold INT_MAX exactly, and converting an
    // out-of-range value to int is undefined. A factor of 3 on 1,000,000,000 diamonds gives
    // 2147483647 instead of overflowing.
    return int(std::clamp(double(amount), double(INT_MIN), double(INT_MAX)));
}

// --- The screen -----------------------------------------------------------------------------------

void LevelCompleteScreen2::awake() {
    s_current->reset(this);
    object()->setActive(false);
    const eng::SceneObject* self = object();
    // A part the scene lacks leaves its ref empty, so code that dereferences one tests it first.
    eng::SceneObject* progress = SceneObjectHelper::getChildByNamePrefix(self, "ItemProgress");
    itemProgress.reset(progress ? progress->getComponent<ItemProgress>() : nullptr);
    useBtn.reset(SceneObjectHelper::getChildByNamePrefix(self, "UseBtn"));
    nextBtn.reset(SceneObjectHelper::getChildByNamePrefix(self, "NextBtn"));
    diamondsObj.reset(SceneObjectHelper::getChildByNamePrefix(self, "DiamondsFS"));
    onCompleteObject.reset(SceneObjectHelper::getChildByNamePrefix(self, "OnCompleteObject"));
    loseItBtn.reset(SceneObjectHelper::getChildByNamePrefix(self, "LoseItBtn"));
    useItemEffects.reset(SceneObjectHelper::getChildByNamePrefix(self, "UseItemEffects"));
    moneyMultiplierBtn.reset(SceneObjectHelper::getChildByName(self, "MoneyMultiplierBtn"));
    flyMoneyCont.reset(SceneObjectHelper::getChildByName(self, "FlyMoneyCont"));
    for (const eng::Ref<eng::SceneObject>& o : {onCompleteObject, useItemEffects, flyMoneyCont})
        if (o) o->setActive(false);
    eng::SceneObject* tf = SceneObjectHelper::getChildByNamePrefix(diamondsObj.get(), "FSDiamondsTF");
    diamondsTF.reset(tf ? tf->getComponent<eng::Text>() : nullptr);

    // Listeners hold a Ref and look the screen up at each call, so a click that comes after it is
    // gone does nothing. The ref and the action are captured by value because the listeners
    // outlive this function.
    eng::Ref<LevelCompleteScreen2> ref(this);
    auto handler = [ref](void (LevelCompleteScreen2::*action)()) {
        return [ref, action] {
            if (LevelCompleteScreen2* s = ref.get()) (s->*action)();
        };
    };
    auto bind = [&](const eng::Ref<eng::SceneObject>& obj, void (LevelCompleteScreen2::*action)()) {
        if (eng::Button* b = obj ? obj->getComponent<eng::Button>() : nullptr)
            b->onClick.addListener(handler(action));
    };
    bind(nextBtn, &LevelCompleteScreen2::onNextClick);
    // Giving the item up is the same as going on: for a complete item onNextClick finds the
    // diamonds already paid and just closes.
    bind(loseItBtn, &LevelCompleteScreen2::onNextClick);
    bind(useBtn, &LevelCompleteScreen2::onUseClick);
    for (const eng::Ref<eng::SceneObject>& b : {nextBtn, loseItBtn, useBtn})
        if (b) b->setActive(false);

    // Parsed once, here; changing the string later has no effect on the list.
    if (!moneyMultipliers.empty()) moneyMultipliersList = parseMoneyMultipliers(moneyMultipliers);
    if (moneyMultiplierBtn) {
        // A stated button takes its own click listener and text setter; a plain one uses the
        // ordinary click event and the child "Text". setNextMoneyMultiplierBtn makes the same
        // choice when it writes the amount.
        moneyMultiplierStatedBtn.reset(moneyMultiplierBtn->getComponent<ButtonStated>());
        if (moneyMultiplierStatedBtn) {
            moneyMultiplierStatedBtn->addOnClickListener(
                handler(&LevelCompleteScreen2::onMoneyMultiplierClick));
        } else {
            bind(moneyMultiplierBtn, &LevelCompleteScreen2::onMoneyMultiplierClick);
            eng::SceneObject* text = SceneObjectHelper::getChildByName(moneyMultiplierBtn.get(), "Text");
            moneyMultiplierTF.reset(text ? text->getComponent<eng::Text>() : nullptr);
        }
        moneyMultiplierBtn->setActive(false);
    }
    allBtns = allButtonsBelow(object());
}

void LevelCompleteScreen2::update() {
    // The stated button follows the advert's availability while the player can still choose. It is
    // left alone once leaving has begun, so that a button switched off is not enabled again.
    if (isActive && !m_buttonsOff && moneyMultiplierStatedBtn)
        moneyMultiplierStatedBtn->setDisabled(!rewardedAdReady());
}

void LevelCompleteScreen2::onDestroy() {
    // Another screen may have registered itself in the meantime; its entry must not be cleared.
    if (s_current->get() == this) s_current->reset();
}

void LevelCompleteScreen2::activate(bool animateFade, std::function<void()> callback) {
    // A second call is ignored, so the first callback is kept and neither the fill nor the payment
    // starts twice.
    if (isActive) return;
    closeCallback = std::move(callback);
    isActive = true;
    if (animateFade) fadeInScreen(object(), 0.2f);
    object()->setActive(true);

    if (const std::optional<Shop::CurrentLockedLevelData> data = levelItem()) {
        // Rounding down keeps an item at 99.9 % incomplete: it counts as 99. With no item both
        // values stay 0, so the win is treated as incomplete and the multiplier may be offered.
        initPerc = int(std::floor(data->prevPerc));
        currentPerc = int(std::floor(data->perc));
    }
    isCompleteItem = currentPerc >= 100;

    const std::string item = curItem();
    // The picture gets its fill from before the win now, as initProgressItem runs only after the
    // delay below.
    if (!item.empty() && itemProgress) itemProgress->preInit(item, float(initPerc));
    eng::Ref<LevelCompleteScreen2> ref(this);
    const float from = float(initPerc), to = float(currentPerc);
    eng::tweens()
        .delayedCall(0.4f,
                     [ref, from, to] {
                         if (LevelCompleteScreen2* s = ref.get()) s->initProgressItem(from, to);
                     })
        .setTarget(object())
        .setUpdate(eng::TweenUpdate::Real);
    if (item.empty() && itemProgress) itemProgress->object()->setActive(false);

    // The text must be set before the payment below, which empties the counter and would leave
    // "+0" here.
    if (diamondsTF) diamondsTF->setText("+" + std::to_string(collectedDiamonds()));
    // With the multiplier on offer the diamonds wait for the player's choice.
    if (!useMoneyMultiplierBtn() || isCompleteItem) {
        GameSettings::addDiamonds(collectedDiamonds());
        s_collectedDiamonds->set(0);
    }
}

void LevelCompleteScreen2::initProgressItem(float was, float cur) {
    wasPerc = was;
    curPerc = cur;
    const std::string item = curItem();
    // An item without a picture would leave the player with no button: it is treated as no item.
    const bool hasPicture = itemProgress && !item.empty() && itemProgress->hasPicture(item);
    if (!hasPicture) {
        if (!item.empty()) eng::log::error("level complete screen 2: no picture of item '%s'", item.c_str());
        if (itemProgress) itemProgress->object()->setActive(false);
        // The diamonds of a complete item were paid when the screen showed: no multiplier then.
        if (useMoneyMultiplierBtn() && !isCompleteItem)
            offerMultiplier();
        else
            animateShowBtn(nextBtn.get(), 0);
        return;
    }
    eng::Ref<LevelCompleteScreen2> ref(this);
    // No button is visible until the fill reports its end, so the player can go on only once this
    // callback has run.
    itemProgress->init(item, was, cur, [ref] {
        if (LevelCompleteScreen2* s = ref.get()) s->onFillEnd();
    });
}

void LevelCompleteScreen2::onFillEnd() {
    // curPerc is the whole percentage activate tested for isCompleteItem, so in this branch the
    // diamonds have already been paid, and their display is hidden.
    if (curPerc >= 100) {
        if (onCompleteObject) onCompleteObject->setActive(true);
        if (diamondsObj) diamondsObj->setActive(false);
        animateShowBtn(useBtn.get(), 0);
        animateShowBtn(loseItBtn.get(), 0);
    } else {
        offerMultiplier();
    }
}

void LevelCompleteScreen2::offerMultiplier() {
    if (useMoneyMultiplierBtn()) {
        // Called before the button shows, so that it appears with its amount. The extra 0.3
        // seconds lengthen the first factor's stay only.
        setNextMoneyMultiplierBtn(0.3f);
        animateShowBtn(moneyMultiplierBtn.get(), 0);
    }
    // The next button comes in either case; without a multiplier it still waits for
    // nextBtnShowDelay.
    animateShowBtn(nextBtn.get(), nextBtnShowDelay);
}

void LevelCompleteScreen2::setNextMoneyMultiplierBtn(float changeMullAddonDelay) {
    if (moneyMultipliersList.empty()) return;
    const int last = int(moneyMultipliersList.size()) - 1;
    // The index starts at -1, so the first call picks entry 0. With factors 3, 2 and 1.5, 20
    // diamonds and a delay of 2 seconds, the button shows +60, then +40 after 2.3 seconds and +30
    // after 4.3, where it stays, as the last factor starts no timer.
    curMoneyMultiplierBtnMultIdx = std::min(curMoneyMultiplierBtnMultIdx + 1, last);
    curMoneyMultiplier = moneyMultipliersList[size_t(curMoneyMultiplierBtnMultIdx)];
    const std::string text =
        "+" + std::to_string(multipliedDiamonds(curMoneyMultiplier, collectedDiamonds()));
    if (moneyMultiplierStatedBtn)
        moneyMultiplierStatedBtn->setStatesTFText(text);
    else if (moneyMultiplierTF)
        moneyMultiplierTF->setText(text);
    if (curMoneyMultiplierBtnMultIdx == last) return;
    eng::Ref<LevelCompleteScreen2> ref(this);
    eng::tweens()
        .delayedCall(moneyMultipliersChangeDelay + changeMullAddonDelay,
                     [ref] {
                         if (LevelCompleteScreen2* s = ref.get()) s->setNextMoneyMultiplierBtn(0);
                     })
        .setTarget(object())
        .setId(kTimerId)
        .setUpdate(eng::TweenUpdate::Real);
}

void LevelCompleteScreen2::onMoneyMultiplierClick() {
    animateHideBtn(moneyMultiplierBtn.get(), 0);
    // The factor shown when the advert starts is the one it pays.
    eng::tweens().pause(kTimerId);
    // Must be set before the advert is requested, since the answer is sorted by it.
    lastRewardClickBtn = moneyMultiplierBtn;
    showRewardedAd("x2_diamonds");
}

void LevelCompleteScreen2::onMultiplierReward() {
    animateHideBtn(nextBtn.get(), 0);
    switchOffButtons();
    // Worked out before the counter is overwritten: 20 diamonds at factor 2 make 40, but computing
    // it again after the set would make 80.
    const int amount = multipliedDiamonds(curMoneyMultiplier, collectedDiamonds());
    if (diamondsTF) diamondsTF->setText("+" + std::to_string(amount));
    // The multiplied diamonds are the player's from now on, even if the game closes before they land.
    s_collectedDiamonds->set(amount);
    pickMoney(amount, closeScreen);
}

void LevelCompleteScreen2::onMultiplierFail() {
    // Undoes the click: the button returns, and the paused timer goes on, so later factors still
    // follow.
    eng::tweens().complete(moneyMultiplierBtn.get());
    animateShowBtn(moneyMultiplierBtn.get(), 0);
    eng::tweens().play(kTimerId);
}

void LevelCompleteScreen2::onNextClick() {
    switchOffButtons();
    animateHideBtn(nextBtn.get(), 0);
    // The exact opposite of the condition under which activate pays, so the diamonds are paid
    // either there or here, not in both places.
    if (useMoneyMultiplierBtn() && !isCompleteItem) {
        eng::tweens().kill(kTimerId);
        animateHideBtn(moneyMultiplierBtn.get(), 0);
        pickMoney(collectedDiamonds(), closeScreen);
    } else {
        closeScreen();
    }
}

void LevelCompleteScreen2::pickMoney(int moneyValue, std::function<void()> endCallback) {
    const eng::Vec3 from = diamondsObj ? diamondsObj->transform().position() : eng::Vec3();
    // The counter is handed over along with the amount because the landing coins draw on it. Both
    // callers make sure that the two agree: one passes the counter's own value, the other sets it
    // first.
    flyMoney(flyMoneyCont.get(), from, moneyValue, *s_collectedDiamonds, std::move(endCallback));
}

void LevelCompleteScreen2::onUseClick() {
    animateHideBtn(useBtn.get(), 0);
    // Without an advert ready the item is free. With one, useItem waits for the reward, and a
    // failure shows the button again.
    if (rewardedAdReady()) {
        lastRewardClickBtn = useBtn;
        showRewardedAd("use_item");
    } else {
        useItem();
    }
}

void LevelCompleteScreen2::useItem() {
    // The picture shown names the completed item.
    const std::string name =
        itemProgress && itemProgress->activeItem ? itemProgress->activeItem->object()->name : "";
    takeRewardItem(name, curItemUnlocked, true);
    if (onCompleteObject) {
        // Goes through the direct children because several may carry the prefix, while the ref
        // from awake holds just one.
        for (eng::Transform* child : object()->transform().children()) {
            eng::SceneObject* effects = child->object();
            if (!effects->name.starts_with("UseItemEffects")) continue;
            effects->setActive(true);
            for (eng::Transform* fx : effects->transform().children()) {
                if (!fx->object()->name.starts_with("ActivateEffect")) continue;
                // Stopped first so that the effect plays from its beginning.
                particles::stop(fx->object(), true);
                particles::play(fx->object());
            }
        }
    }
    if (loseItBtn) {
        // The button's show animation may still be running; it is ended before the button is
        // hidden so that it cannot act on it afterwards.
        eng::tweens().kill(loseItBtn.get(), false);
        loseItBtn->setActive(false);
    }
    if (nextBtn) nextBtn->setActive(false);
    moveFarAway(nextBtn.get());
    // From here a repeated advert answer finds m_buttonsOff set and cannot take the item twice.
    // The delayed close leaves time for the effects.
    switchOffButtons();
    closeRewardScreenLater(2.0f);
}

void LevelCompleteScreen2::switchOffButtons() {
    setButtonsOn(allBtns, false);
    m_buttonsOff = true;
}

} // namespace tb
