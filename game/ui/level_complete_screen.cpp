/*
 * Pays out banked wins and moves the player towards a shop item, with counters kept in the store
 * and cached in file-level variables. activate turns the bank into percentages, saves the new
 * score, empties the bank and after 0.4 s starts the fill through ItemProgress. onFillEnd then
 * offers the next button or, at 100 percent, the use and lose buttons, after changeItem has
 * already picked the following item. Using the item goes through useItem, at once or after a
 * rewarded advert; that path and the next button both finish in GameController::onFSClose.
 */
#include "game/ui/level_complete_screen.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/platform.h"
#include "game/core/scene_object_helper.h"
#include "game/level/game_controller.h"
#include "game/level/game_settings.h"
#include "game/services/api_manager.h"
#include "game/ui/item_progress.h"
#include "game/ui/outcome_screens.h"
#include "game/ui/shop.h"
#include <algorithm>
#include <cmath>

namespace tb {

ENG_COMPONENT(LevelCompleteScreen, 0);

namespace {
// Saved counters; -1 (numbers) and "" (the item) in the cache mean not read yet. Every write is
// saved at once.
struct SavedInt {
    const char* key;
    int cache = -1;
    int get() {
        // A missing key reads as 0, so a fresh counter leaves the unread state after its first
        // read.
        if (cache == -1) cache = eng::store().getInt(key, 0);
        return cache;
    }
    void set(int v) {
        cache = v;
        eng::store().setInt(key, v);
        eng::store().save();
    }
};
SavedInt s_curScore{"CurLCSScore"};
SavedInt s_collectedScore{"LCSCollectedScore"};
SavedInt s_collectedDiamonds{"LCSCollected_NumDiamonds"};
SavedInt s_scoreIndex{"TragetLCSScoreIDx"};
std::string s_curItem;

void saveCurItem(const std::string& name) {
    s_curItem = name;
    eng::store().setString("CurLCSItem", name);
    eng::store().save();
}

int lastScoreIndex() {
    const GameSettings* s = GameSettings::config();
    // Falls back to 0 without settings or targets, which keeps the upper bound of the clamps from
    // dropping below the lower one.
    return s && !s->WIN_FS_SCORES.empty() ? int(s->WIN_FS_SCORES.size()) - 1 : 0;
}
void setScoreIndex(int v) { s_scoreIndex.set(std::clamp(v, 0, lastScoreIndex())); }

std::string pickItem(const std::vector<std::string>& items) {
    // An empty list gives an empty name, which the rest of the screen treats as having no item.
    return items.empty() ? std::string() : items[size_t(eng::random().range(0, int(items.size())))];
}

void setButtonsOn(const std::vector<eng::Ref<eng::Button>>& buttons, bool on) {
    for (const eng::Ref<eng::Button>& b : buttons)
        if (b) b->interactable = on;
}
} // namespace

// --- Class-wide ---------------------------------------------------------------------------------

void LevelCompleteScreen::addColectedDiamonds(int num) { s_collectedDiamonds.set(collectedDiamonds() + num); }
void LevelCompleteScreen::addLevelScore(int score) {
    // Saturates: banked wins must not wrap around.
    s_collectedScore.set(int(std::min<int64_t>(int64_t(collectedScore()) + score, INT32_MAX)));
}
int LevelCompleteScreen::curScore() { return s_curScore.get(); }
int LevelCompleteScreen::collectedScore() { return s_collectedScore.get(); }
int LevelCompleteScreen::collectedDiamonds() { return s_collectedDiamonds.get(); }

int LevelCompleteScreen::curScoreIndex() {
    const int v = s_scoreIndex.get();
    // An index saved under a longer list is brought back into range: 5 with four targets becomes
    // 3.
    const int clamped = std::clamp(v, 0, lastScoreIndex());
    if (clamped != v) s_scoreIndex.set(clamped);
    return clamped;
}

int LevelCompleteScreen::targetScore() {
    const GameSettings* s = GameSettings::config();
    if (!s || s->WIN_FS_SCORES.empty()) return 1;
    // A target of 0 or less would divide by zero: it takes a single point.
    return std::max(1, s->WIN_FS_SCORES[size_t(curScoreIndex())]);
}

std::string LevelCompleteScreen::curItem() {
    // The name comes from the cache, then the store, then a random pick among the locked items.
    // Saving the pick keeps the same item as the goal from one win to the next.
    if (s_curItem.empty()) {
        s_curItem = eng::store().getString("CurLCSItem");
        // A stored "" is retried at every read.
        if (s_curItem.empty()) saveCurItem(pickItem(getAllLockedItems()));
    }
    return s_curItem;
}

std::vector<std::string> LevelCompleteScreen::getAllLockedItems() {
    Shop* shop = Shop::current();
    return shop ? shop->getAllLockedItems(true) : std::vector<std::string>{};
}

void LevelCompleteScreen::changeItem() {
    // The next item starts from zero, so a fill of 130 percent carries nothing over. The target
    // moves one step along the list and stays on the last entry once it is reached.
    s_curScore.set(0);
    setScoreIndex(curScoreIndex() + 1);
    std::vector<std::string> items = getAllLockedItems();
    const std::string was = curItem();
    // The completed item is still locked; it comes back only as the last one left.
    if (items.size() > 1) std::erase(items, was);
    saveCurItem(pickItem(items));
}

bool LevelCompleteScreen::isRewardedAdReady() { return APIManager::active() && APIManager::IsRewardedAdReady(); }

void LevelCompleteScreen::showRewardedAd(const std::string& placement) {
    const bool shown = APIManager::ShowRewardedAd([] { OnRewardedAdReward(); }, [] { OnReawardAdFail(); },
                                                  placement.empty() ? "get_shop_entry" : placement);
    // An advert that could not be shown takes the same path as a failed one, which brings the use
    // button back.
    if (!shown) OnReawardAdFail();
}

void LevelCompleteScreen::OnRewardedAdReward() {
    // The screen is looked up when the reward arrives, so a reward that comes after it was
    // destroyed does nothing.
    if (LevelCompleteScreen* s = current()) s->useItem();
}

void LevelCompleteScreen::OnReawardAdFail() {
    LevelCompleteScreen* s = current();
    if (!s || !s->useBtn) return;
    // The hide started by onUseClick may still be running. Completing it restores the scale and
    // switches the button off; otherwise animateShowBtn would see an active button and return.
    eng::tweens().complete(s->useBtn.get());
    s->animateShowBtn(s->useBtn.get(), 0);
}

void LevelCompleteScreen::Activate(bool animateFade, std::function<void()> closeCallback) {
    if (LevelCompleteScreen* s = current()) s->activate(animateFade, std::move(closeCallback));
}

void LevelCompleteScreen::resetClassState() {
    s_current.reset();
    // Marks each counter as unread, so the next get goes back to the store.
    s_curScore.cache = s_collectedScore.cache = s_collectedDiamonds.cache = s_scoreIndex.cache = -1;
    s_curItem.clear();
}

// --- The screen -----------------------------------------------------------------------------------

void LevelCompleteScreen::awake() {
    // Registered here so that the static Activate can reach the screen while it is switched off.
    s_current.reset(this);
    object()->setActive(false);
    const eng::SceneObject* self = object();
    eng::SceneObject* progress = SceneObjectHelper::getChildByNamePrefix(self, "ItemProgress");
    itemProgress.reset(progress ? progress->getComponent<ItemProgress>() : nullptr);
    useBtn.reset(SceneObjectHelper::getChildByNamePrefix(self, "UseBtn"));
    nextBtn.reset(SceneObjectHelper::getChildByNamePrefix(self, "NextBtn"));
    diamondsObj.reset(SceneObjectHelper::getChildByNamePrefix(self, "DiamondsFS"));
    onCompleteObject.reset(SceneObjectHelper::getChildByNamePrefix(self, "OnCompleteObject"));
    loseItBtn.reset(SceneObjectHelper::getChildByNamePrefix(self, "LoseItBtn"));
    if (onCompleteObject) onCompleteObject->setActive(false);
    eng::SceneObject* tf = SceneObjectHelper::getChildByNamePrefix(diamondsObj.get(), "FSDiamondsTF");
    diamondsTF.reset(tf ? tf->getComponent<eng::Text>() : nullptr);

    // The click listeners hold a reference they check, not a bare `this`, so a click that comes
    // after the screen is gone does nothing.
    eng::Ref<LevelCompleteScreen> ref(this);
    auto bind = [&](const eng::Ref<eng::SceneObject>& obj, void (LevelCompleteScreen::*action)()) {
        eng::Button* b = obj ? obj->getComponent<eng::Button>() : nullptr;
        if (!b) return;
        b->onClick.addListener([ref, action] {
            if (LevelCompleteScreen* s = ref.get()) (s->*action)();
        });
    };
    bind(nextBtn, &LevelCompleteScreen::onNextClick);
    // Giving the item up and moving on share one handler.
    bind(loseItBtn, &LevelCompleteScreen::onNextClick);
    bind(useBtn, &LevelCompleteScreen::onUseClick);
    // The buttons must start switched off, because animateShowBtn ignores one that is already
    // active.
    for (const eng::Ref<eng::SceneObject>& b : {nextBtn, loseItBtn, useBtn})
        if (b) b->setActive(false);
    // Passes true to take in the buttons that were just switched off.
    for (eng::Button* b : object()->getComponentsInChildren<eng::Button>(true)) allBtns.emplace_back(b);
}

void LevelCompleteScreen::onDestroy() {
    // Another screen may have registered since; its entry is left alone.
    if (s_current.get() == this) s_current.reset();
}

void LevelCompleteScreen::activate(bool animateFade, std::function<void()> callback) {
    // Guards the payout: a second call on a shown screen returns before it touches the bank or the
    // stored callback.
    if (isActive) return;
    closeCallback = std::move(callback);
    isActive = true;
    if (animateFade) fadeInScreen(object(), 0.2f);
    object()->setActive(true);

    // Single precision on purpose: a target of 300 and a win of 200 points give 66 % and a stored 199.
    const float target = float(targetScore());
    // The two shares are rounded down separately, so their sum can fall a point short: 200 saved
    // and 200 won against a target of 300 give 66 and 66, so 132 and not 133.
    initPerc = int(std::floor(float(curScore()) / target * 100.0f));
    collectedPerc = int(std::floor(float(collectedScore()) / target * 100.0f));
    // Rounded up so that the next showing does not start lower than this one ended: 199 of 300 is
    // 66.3 percent and reads as 66 again.
    s_curScore.set(int(std::ceil(float(initPerc + collectedPerc) / 100.0f * target)));
    // Emptied as soon as it is counted into the score and before the fill runs, so leaving during
    // the animation neither loses the win nor adds it twice.
    s_collectedScore.set(0);

    const std::string item = curItem();
    // Shows the old share straight away, so the picture is in place during the 0.4 s before the
    // fill starts.
    if (!item.empty() && itemProgress) itemProgress->preInit(item, float(initPerc));
    eng::Ref<LevelCompleteScreen> ref(this);
    const float from = float(initPerc), to = float(initPerc + collectedPerc);
    eng::tweens()
        .delayedCall(0.4f,
                     [ref, from, to] {
                         if (LevelCompleteScreen* s = ref.get()) s->initProgressItem(from, to);
                     })
        .setTarget(object())
        .setUpdate(eng::TweenUpdate::Real);
    // With no item only the picture is hidden; the delayed call still runs and brings up the next
    // button.
    if (item.empty() && itemProgress) itemProgress->object()->setActive(false);

    // Read once before the counter is cleared, so the label and the payment use the same amount.
    const int diamonds = collectedDiamonds();
    if (diamondsTF) diamondsTF->text = "+" + std::to_string(diamonds);
    GameSettings::addDiamonds(diamonds);
    s_collectedDiamonds.set(0);
}

void LevelCompleteScreen::initProgressItem(float was, float cur) {
    wasPerc = was;
    curPerc = cur;
    const std::string item = curItem();
    // An item without a picture would leave the player with no button: it is treated as no item.
    const bool hasPicture = [&] {
        if (!itemProgress || item.empty()) return false;
        for (const eng::Ref<WinFSItem>& i : itemProgress->allItems)
            if (i && i->object()->name == item) return true;
        return false;
    }();
    // ItemProgress::init does not call back for a name without a picture, so onFillEnd would not
    // be reached; the next button is shown from here.
    if (!hasPicture) {
        if (!item.empty()) eng::log::error("level complete screen: no picture of item '%s'", item.c_str());
        if (itemProgress) itemProgress->object()->setActive(false);
        animateShowBtn(nextBtn.get(), 0);
        return;
    }
    eng::Ref<LevelCompleteScreen> ref(this);
    itemProgress->init(item, was, cur, [ref] {
        if (LevelCompleteScreen* s = ref.get()) s->onFillEnd();
    });
}

void LevelCompleteScreen::onFillEnd() {
    // curPerc is the unclamped value, so 132 counts as complete although the picture stops at 100.
    if (curPerc >= 100) {
        if (onCompleteObject) onCompleteObject->setActive(true);
        // Saved before the player chooses, so the next win works towards the new item whether this
        // one is used, given up or left by quitting.
        changeItem();
        if (diamondsObj) diamondsObj->setActive(false);
        animateShowBtn(useBtn.get(), 0);
        animateShowBtn(loseItBtn.get(), 0);
    } else {
        animateShowBtn(nextBtn.get(), 0);
    }
}

void LevelCompleteScreen::onUseClick() {
    // The hide comes before the advert is requested, because OnReawardAdFail can run inside
    // showRewardedAd and has to find the hide it undoes.
    animateHideBtn(useBtn.get(), 0);
    if (isRewardedAdReady()) {
        showRewardedAd("use_item");
    } else {
        useItem();
        switchOffButtons();
    }
}

void LevelCompleteScreen::useItem() {
    // The picture shown still names the completed item after changeItem moved on.
    const std::string name = itemProgress && itemProgress->activeItem ? itemProgress->activeItem->object()->name : "";
    if (Shop* shop = Shop::current()) {
        // The first call unlocks the item; a repeat on the same screen only puts it in use.
        if (!curItemUnlocked) {
            curItemUnlocked = true;
            shop->unlockItem(name, true, "specific_achievement", false);
        } else {
            shop->setItemInUse(name);
        }
    }
    if (loseItBtn) {
        eng::tweens().kill(loseItBtn.get(), false);
        loseItBtn->setActive(false);
    }
    if (nextBtn) {
        nextBtn->setActive(false);
        eng::Transform& t = nextBtn->transform();
        t.setPosition(eng::Vec3(8888888, t.position().y, t.position().z));
    }
    switchOffButtons();
    // The used item stays in view for 2 s. The call captures nothing and looks up the controller
    // when it fires, so it does not need the screen to be alive.
    eng::tweens()
        .delayedCall(2.0f,
                     [] {
                         if (GameController* gc = GameController::current()) gc->onFSClose();
                     })
        .setUpdate(eng::TweenUpdate::Real);
}

void LevelCompleteScreen::onNextClick() {
    // Done first, so that a second press cannot ask the controller to close again.
    switchOffButtons();
    if (GameController* gc = GameController::current()) gc->onFSClose();
    animateHideBtn(nextBtn.get(), 0);
}

void LevelCompleteScreen::switchOffButtons() { setButtonsOn(allBtns, false); }

// Calls (this->*animate)(btn, 0) after a real-time delay, unless the screen or the button is gone by then.
void LevelCompleteScreen::afterRealDelay(float delay, eng::SceneObject* btn,
                                         void (LevelCompleteScreen::*animate)(eng::SceneObject*, float)) {
    eng::Ref<eng::SceneObject> ref(btn);
    eng::Ref<LevelCompleteScreen> self(this);
    eng::tweens()
        .delayedCall(delay,
                     [ref, self, animate] {
                         // The delay of 0 makes this second call animate at once and not schedule
                         // itself again.
                         if (self && ref) (self.get()->*animate)(ref.get(), 0);
                     })
        .setUpdate(eng::TweenUpdate::Real);
}

void LevelCompleteScreen::animateShowBtn(eng::SceneObject* btn, float delay) {
    // Leaving an active button alone also keeps a repeated show from taking a half-grown size as
    // its goal.
    if (!btn || btn->activeSelf()) return;
    if (delay > 0) return afterRealDelay(delay, btn, &LevelCompleteScreen::animateShowBtn);
    eng::tweens().complete(btn);
    btn->setActive(true);
    eng::Transform& t = btn->transform();
    // Read before the shrink to 0.01, since this is the size the button grows back to.
    const eng::Vec3 scale = t.localScale();
    t.setLocalScale(eng::Vec3::one() * 0.01f);
    eng::tweens().scale(t, scale, 0.3f).setEase(eng::Ease::OutBack);
}

void LevelCompleteScreen::animateHideBtn(eng::SceneObject* btn, float delay) {
    if (!btn) return;
    if (delay > 0) return afterRealDelay(delay, btn, &LevelCompleteScreen::animateHideBtn);
    eng::Ref<eng::SceneObject> ref(btn);
    // A pop-in still running is finished first, so the scale read below is the button's full size
    // and not one from the middle of the growth.
    eng::tweens().complete(btn);
    eng::Transform& t = btn->transform();
    const eng::Vec3 scale = t.localScale();
    eng::tweens().scale(t, eng::Vec3::one() * 0.01f, 0.3f).setEase(eng::Ease::InBack).onComplete([ref, scale] {
        if (!ref) return;
        // The shrink ends at 0.01. Without this the next animateShowBtn would take that as the
        // full size and the button would stay tiny.
        ref->transform().setLocalScale(scale);
        ref->setActive(false);
    });
}

} // namespace tb
