/*
 * Pays out the diamonds of a won level, moves the reward item's progress forward and offers the
 * item once it is complete. The static functions work on one shared s_progress, which gathers
 * score and diamonds until activate() turns the scores into percentages and clears what was
 * collected. After a short delay initProgressItem() starts the fill, and onFillEnd() chooses the
 * buttons. The use button leads through an advert, if one is ready, to useItem(); the other two
 * leave by onNextClick().
 */
#include "game/ui/level_complete_screen.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/platform.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/ui/item_progress.h"
#include "game/ui/outcome_screens.h"
#include "game/ui/reward_screen_parts.h"
#include <cmath>

namespace tb {

ENG_COMPONENT(LevelCompleteScreen, 0);

namespace {
PerRun<RewardProgress> s_progress{RewardProgress{{"CurLCSItem", "CurLCSScore", "LCSCollectedScore", "LCSCollected_NumDiamonds",
                           "TragetLCSScoreIDx"}}};
} // namespace

// --- Class-wide ---------------------------------------------------------------------------------

void LevelCompleteScreen::addColectedDiamonds(int num) {
    // Adds to the sum, so several calls pile up until activate() pays them out and sets it back to
    // 0.
    s_progress->setCollectedDiamonds(collectedDiamonds() + num);
}
void LevelCompleteScreen::addLevelScore(int score) { s_progress->addLevelScore(score); }
std::string LevelCompleteScreen::curItem() { return s_progress->curItem(); }
int LevelCompleteScreen::curScore() { return s_progress->curScore(); }
int LevelCompleteScreen::collectedScore() { return s_progress->collectedScore(); }
int LevelCompleteScreen::collectedDiamonds() { return s_progress->collectedDiamonds(); }
int LevelCompleteScreen::curScoreIndex() { return s_progress->curScoreIndex(); }
int LevelCompleteScreen::targetScore() { return s_progress->targetScore(); }
void LevelCompleteScreen::changeItem() { s_progress->changeItem(); }
std::vector<std::string> LevelCompleteScreen::getAllLockedItems() { return lockedRewardItems(); }

bool LevelCompleteScreen::isRewardedAdReady() { return rewardedAdReady(); }

void LevelCompleteScreen::showRewardedAd(const std::string& placement) {
    // The namespace is needed: inside the class the plain name finds this one-argument member, not
    // the free function. The callbacks look the screen up when they fire, so a screen that has
    // gone by then is skipped.
    tb::showRewardedAd(
        placement, [] { OnRewardedAdReward(); }, [] { OnReawardAdFail(); });
}

void LevelCompleteScreen::OnRewardedAdReward() {
    if (LevelCompleteScreen* s = current()) s->useItem();
}

void LevelCompleteScreen::OnReawardAdFail() {
    LevelCompleteScreen* s = current();
    if (!s || !s->useBtn) return;
    // onUseClick() started hiding the button; that animation is finished first so it cannot work
    // against the one that shows it again for another try.
    eng::tweens().complete(s->useBtn.get());
    animateShowBtn(s->useBtn.get(), 0);
}

void LevelCompleteScreen::Activate(bool animateFade, std::function<void()> closeCallback) {
    if (LevelCompleteScreen* s = current()) s->activate(animateFade, std::move(closeCallback));
}

// --- The screen -----------------------------------------------------------------------------------

void LevelCompleteScreen::awake() {
    s_current->reset(this);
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

    eng::Ref<LevelCompleteScreen> ref(this);
    auto bind = [&](const eng::Ref<eng::SceneObject>& obj, void (LevelCompleteScreen::*action)()) {
        eng::Button* b = obj ? obj->getComponent<eng::Button>() : nullptr;
        if (!b) return;
        b->onClick.addListener([ref, action] {
            if (LevelCompleteScreen* s = ref.get()) (s->*action)();
        });
    };
    bind(nextBtn, &LevelCompleteScreen::onNextClick);
    // Giving the item up does the same as going on, so both buttons share a handler.
    bind(loseItBtn, &LevelCompleteScreen::onNextClick);
    bind(useBtn, &LevelCompleteScreen::onUseClick);
    for (const eng::Ref<eng::SceneObject>& b : {nextBtn, loseItBtn, useBtn})
        if (b) b->setActive(false);
    // The list that switchOffButtons() works on; a button added below the screen later would not
    // be in it.
    allBtns = allButtonsBelow(object());
}

void LevelCompleteScreen::onDestroy() {
    // Leaves the entry alone if a newer screen has already taken it.
    if (s_current->get() == this) s_current->reset();
}

void LevelCompleteScreen::activate(bool animateFade, std::function<void()> callback) {
    // Nothing here clears isActive, so one screen books the score and pays the diamonds once.
    if (isActive) return;
    closeCallback = std::move(callback);
    isActive = true;
    if (animateFade) fadeInScreen(object(), 0.2f);
    object()->setActive(true);

    // Single precision on purpose: a target of 300 and a win of 200 points give 66 % and a stored 199.
    const float target = float(targetScore());
    // Both shares are rounded down separately, and the new score is rebuilt from their sum. With a
    // target of 200, a score of 50 and 101 collected points give 25 % and 50 %, and 150 is stored,
    // not 151. The target divides both scores, so it must not be zero.
    initPerc = int(std::floor(float(curScore()) / target * 100.0f));
    collectedPerc = int(std::floor(float(collectedScore()) / target * 100.0f));
    s_progress->setCurScore(int(std::ceil(float(initPerc + collectedPerc) / 100.0f * target)));
    s_progress->setCollectedScore(0);

    const std::string item = curItem();
    // Shows the old percentage during the 0.4 s before the fill starts moving.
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
    // The delayed call above still runs without an item; it is what brings up the next button.
    if (item.empty() && itemProgress) itemProgress->object()->setActive(false);

    // Read once before the sum is cleared, so the number shown and the number paid are the same.
    const int diamonds = collectedDiamonds();
    if (diamondsTF) diamondsTF->text = "+" + std::to_string(diamonds);
    GameSettings::addDiamonds(diamonds);
    s_progress->setCollectedDiamonds(0);
}

void LevelCompleteScreen::initProgressItem(float was, float cur) {
    wasPerc = was;
    curPerc = cur;
    const std::string item = curItem();
    // An item without a picture would leave the player with no button: it is treated as no item.
    const bool hasPicture = itemProgress && !item.empty() && itemProgress->hasPicture(item);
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
    // This is the unclamped sum, so it can pass 100: 66 and 66 give 132, which counts as complete.
    if (curPerc >= 100) {
        if (onCompleteObject) onCompleteObject->setActive(true);
        // Progress moves on as soon as the fill completes, so the next item is current whether the
        // player takes this one or gives it up.
        changeItem();
        if (diamondsObj) diamondsObj->setActive(false);
        animateShowBtn(useBtn.get(), 0);
        animateShowBtn(loseItBtn.get(), 0);
    } else {
        animateShowBtn(nextBtn.get(), 0);
    }
}

void LevelCompleteScreen::onUseClick() {
    // Hidden before the advert is asked for, so it cannot be pressed twice; OnReawardAdFail()
    // brings it back.
    animateHideBtn(useBtn.get(), 0);
    if (isRewardedAdReady()) {
        // The other buttons stay on along this path until the reward arrives and useItem()
        // switches them off, so a failed advert does not leave the player stuck.
        showRewardedAd("use_item");
    } else {
        useItem();
        switchOffButtons();
    }
}

void LevelCompleteScreen::useItem() {
    // The picture shown still names the completed item after changeItem moved on.
    const std::string name =
        itemProgress && itemProgress->activeItem ? itemProgress->activeItem->object()->name : "";
    takeRewardItem(name, curItemUnlocked, false);
    if (loseItBtn) {
        // Its appearing animation may still be running, so it is stopped before the button is
        // switched off.
        eng::tweens().kill(loseItBtn.get(), false);
        loseItBtn->setActive(false);
    }
    if (nextBtn) nextBtn->setActive(false);
    moveFarAway(nextBtn.get());
    switchOffButtons();
    closeRewardScreenLater(2.0f);
}

void LevelCompleteScreen::onNextClick() {
    // Switched off before the level is told, so a second press cannot report the closing again.
    switchOffButtons();
    LevelLinks::call(LevelLinks::get().onFSClose);
    animateHideBtn(nextBtn.get(), 0);
}

void LevelCompleteScreen::switchOffButtons() { setButtonsOn(allBtns, false); }

} // namespace tb
