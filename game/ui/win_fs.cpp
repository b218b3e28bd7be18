/*
 * Turns a win's banked diamonds and score into paid diamonds and a fuller item picture, then calls
 * for the next level. open works out whole percentages and either shows the first phase or starts
 * the fill through init; activateFs2 leads from one phase to the other. After that clicks and
 * adverts drive the screen: a click remembers its button, the advert reports to a class-wide
 * handler, and the handler picks the action from the screen's flags. The saved counters sit in the
 * shared s_progress. start must run before open, because it finds the parts and binds the buttons.
 */
#include "game/ui/win_fs.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/platform.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/ui/button_stated.h"
#include "game/ui/fly_money.h"
#include "game/ui/item_progress.h"
#include "game/ui/reward_screen_parts.h"
#include <algorithm>
#include <cmath>

namespace tb {

ENG_COMPONENT(WinFS, 0);

namespace {
// These strings are the names the counters are saved under, so their spelling is part of the
// player's saved progress. Correcting one would make the old value unreachable.
PerRun<RewardProgress> s_progress{RewardProgress{{"CurFsItem", "CurFsScore", "CurFsCollectedScore", "Collected_NumDiamonds",
                           "TragetFSScoreIDx"}}};

// Matches the start of a name, while getChildByName is used where the name has to be given in
// full. A null parent gives null, so lookups can be chained through parts a scene lacks.
eng::SceneObject* child(const eng::SceneObject* obj, const char* prefix) {
    return obj ? SceneObjectHelper::getChildByNamePrefix(obj, prefix) : nullptr;
}

eng::Text* textOf(eng::SceneObject* obj) { return obj ? obj->getComponent<eng::Text>() : nullptr; }

void setText(const eng::Ref<eng::Text>& tf, const std::string& text) {
    if (tf) tf->setText(text);
}

void show(const eng::Ref<eng::SceneObject>& obj, bool on) {
    if (obj) obj->setActive(on);
}

// Every look of the stated button, or the button's own child "Text".
void setButtonText(const eng::Ref<ButtonStated>& stated, const eng::Ref<eng::SceneObject>& btn,
                   const std::string& text) {
    if (stated) {
        stated->setStatesTFText(text);
    } else if (eng::Text* tf = textOf(btn ? SceneObjectHelper::getChildByName(btn.get(), "Text") : nullptr)) {
        tf->setText(text);
    }
}

// The direct children, lowest on the screen first.
std::vector<eng::Transform*> byHeight(const eng::Ref<eng::SceneObject>& cont) {
    if (!cont) return {};
    std::vector<eng::Transform*> out = cont->transform().children();
    // World height decides the order, and the stable sort keeps children of equal height in
    // hierarchy order. `out` is a copy, so the hierarchy itself is not reordered.
    std::stable_sort(out.begin(), out.end(), [](const eng::Transform* a, const eng::Transform* b) {
        return a->position().y < b->position().y;
    });
    return out;
}
} // namespace

void WinFS::reflect(eng::ComponentReflector& r) {
    r.field("useDiamondsFS", &WinFS::useDiamondsFS)
        .field("hideOnInit", &WinFS::hideOnInit)
        .field("delayShowSkipBtns", &WinFS::delayShowSkipBtns)
        .atLeast(0);
}

// --- Class-wide ---------------------------------------------------------------------------------

void WinFS::addColectedDiamonds(int num) { s_progress->setCollectedDiamonds(collectedDiamonds() + num); }
void WinFS::addLevelScore(int score) { s_progress->addLevelScore(score); }
std::string WinFS::curItem() { return s_progress->curItem(); }
int WinFS::curScore() { return s_progress->curScore(); }
int WinFS::collectedScore() { return s_progress->collectedScore(); }
int WinFS::collectedDiamonds() { return s_progress->collectedDiamonds(); }
int WinFS::curScoreIndex() { return s_progress->curScoreIndex(); }
int WinFS::targetScore() { return s_progress->targetScore(); }
void WinFS::changeItem() { s_progress->changeItem(); }
std::vector<std::string> WinFS::getAllLockedItems() { return lockedRewardItems(); }

void WinFS::Open(bool) {
    if (WinFS* s = current()) s->open();
}

void WinFS::Close(bool) {
    if (WinFS* s = current()) s->close();
}

bool WinFS::isRewardedAdReady() { return rewardedAdReady(); }

void WinFS::showRewardedAd(const std::string& placement) {
    // The tb:: is needed: inside the class the plain name finds this member instead of the free
    // function. The callbacks carry no screen pointer; each handler asks current() when the advert
    // ends, and does nothing if the screen has gone by then.
    tb::showRewardedAd(
        placement, [] { OnRewardedAdReward(); }, [] { OnReawardAdFail(); });
}

void WinFS::OnRewardedAdReward() {
    WinFS* s = current();
    if (!s) return;
    // The order matters: isActiveFS1 stays set until the second phase starts, so it is tested
    // before the flags of that phase.
    if (s->isActiveFS1) {
        s->onMultiplierReward();
    } else if (s->isWaitingX2Reward) {
        s->onX2Reward();
    } else {
        s->useItem();
    }
}

void WinFS::OnReawardAdFail() {
    WinFS* s = current();
    if (!s || !s->lastRewardClickBtn) return;
    eng::SceneObject* btn = s->lastRewardClickBtn.get();
    // The click began hiding this button. Completing its running tweens first keeps that hide from
    // working against the new show, and the player can then try again.
    eng::tweens().complete(btn);
    animateShowBtn(btn, 0);
}

// --- Start ----------------------------------------------------------------------------------------

void WinFS::findParts() {
    eng::SceneObject* self = object();
    fsCont1.reset(SceneObjectHelper::getChildByName(self, "FSCont1"));
    eng::SceneObject* cont2 = SceneObjectHelper::getChildByName(self, "FSCont2");
    // fsCont2 is never empty after this, so the second-phase lookups below need no case of their
    // own for a screen without the container.
    fsCont2.reset(cont2 ? cont2 : self);
    eng::SceneObject* progress = child(cont2 ? cont2 : self, "ItemProgress");
    itemProgress.reset(progress ? progress->getComponent<ItemProgress>() : nullptr);
    x2Btn.reset(child(fsCont2.get(), "X2Btn"));
    useBtn.reset(child(fsCont2.get(), "UseBtn"));
    noThanksBtn.reset(child(fsCont2.get(), "NoThanksBtn"));
    diamondsObj.reset(child(fsCont2.get(), "DiamondsFS"));
    onCompleteObject.reset(child(fsCont2.get(), "OnCompleteObject"));
    diamondsTF.reset(textOf(child(diamondsObj.get(), "FSDiamondsTF")));
    x2StBtn.reset(x2Btn ? x2Btn->getComponent<ButtonStated>() : nullptr);
    if (fsCont1) {
        fs1MultiplierBtn.reset(child(fsCont1.get(), "MoneyMultiplierBtn"));
        fs1DiamondsObj.reset(child(fsCont1.get(), "DiamondsFS"));
        fs1DiamondsTF.reset(textOf(child(fs1DiamondsObj.get(), "FSDiamondsTF")));
        fs1NoThanksBtn.reset(SceneObjectHelper::getChildByName(fsCont1.get(), "NoThanksBtn"));
        fs1MultiplierStBtn.reset(fs1MultiplierBtn ? fs1MultiplierBtn->getComponent<ButtonStated>() : nullptr);
    }
    flyMoneyCont.reset(SceneObjectHelper::getChildByName(self, "FlyMoneyCont"));
}

void WinFS::start() {
    s_current->reset(this);
    findParts();
    show(onCompleteObject, false);
    show(flyMoneyCont, false);
    const bool adReady = isRewardedAdReady();
    if (x2StBtn) x2StBtn->setDisabled(!adReady);

    eng::Ref<WinFS> ref(this);
    // Binds a click to a member function, skipping an absent object or one without a Button. The
    // listener checks its reference on each click, so a click that outlives the screen does
    // nothing.
    auto bind = [&](const eng::Ref<eng::SceneObject>& obj, void (WinFS::*action)()) {
        eng::Button* b = obj ? obj->getComponent<eng::Button>() : nullptr;
        if (!b) return;
        b->onClick.addListener([ref, action] {
            if (WinFS* s = ref.get()) (s->*action)();
        });
    };
    if (fsCont1) {
        if (fs1MultiplierStBtn) fs1MultiplierStBtn->setDisabled(!adReady);
        show(fsCont1, false);
        show(fs1MultiplierBtn, false);
        show(fs1NoThanksBtn, false);
        bind(fs1MultiplierBtn, &WinFS::onMultiplierClick);
        bind(fs1NoThanksBtn, &WinFS::onFs1ContinueClick);
    }
    for (const eng::Ref<eng::SceneObject>& b : {x2Btn, useBtn, noThanksBtn})
        show(b, false);
    bind(x2Btn, &WinFS::onX2Click);
    bind(useBtn, &WinFS::onUseClick);
    bind(noThanksBtn, &WinFS::onLeaveClick);
    allBtns = allButtonsBelow(object());
    // Hiding comes last, once parts are found and clicks bound. Clearing isActive is what lets the
    // first open get past its early return.
    if (hideOnInit) {
        object()->setActive(false);
        isActive = false;
    }
}

void WinFS::update() {
    // Adverts can become ready or run out while the screen is up, so the offer buttons follow that
    // state every frame.
    const bool disabled = !isRewardedAdReady();
    if (fs1MultiplierStBtn) fs1MultiplierStBtn->setDisabled(disabled);
    if (x2StBtn) x2StBtn->setDisabled(disabled);
}

void WinFS::onDestroy() {
    // A newer screen may already have registered itself; only the one still registered clears the
    // pointer.
    if (s_current->get() == this) s_current->reset();
}

// --- Opening ----------------------------------------------------------------------------------------

void WinFS::open() {
    if (isActive) return;
    isActive = true;
    object()->setActive(true);

    // Single precision on purpose: a target of 300 and a win of 200 points give 66 %.
    const float target = float(targetScore());
    // With a target of 200, a saved score of 50 and a win of 100, initPerc is 25 and collectedPerc
    // 50. The fill runs from 25 to 75, and the score saved afterwards is 75 % of 200, or 150.
    initPerc = int(std::floor(float(curScore()) / target * 100.0f));
    collectedPerc = int(std::floor(float(collectedScore()) / target * 100.0f));

    // Without its container the first phase could offer no button: the screen goes straight on.
    const bool firstPhase = useDiamondsFS && fsCont1;
    if (firstPhase) {
        isActiveFS1 = true;
        show(fsCont1, true);
        if (fsCont2.get() != object()) show(fsCont2, false);
    } else {
        show(fsCont1, false);
        show(fsCont2, true);
    }
    if (getAllLockedItems().empty()) s_progress->setCurItem("");

    initNumCollectedDiaminds = curNumCollectedDiaminds = collectedDiamonds();
    showMultiplierText(initNumCollectedDiaminds * CURRENT_DIAMONDS_MULTIPLIER());
    const std::string won = "+" + std::to_string(collectedDiamonds());
    setText(diamondsTF, won);
    setText(fs1DiamondsTF, won);
    // The diamonds stay banked until their coins land.
    if (!firstPhase) payDiamonds(collectedDiamonds(), diamondsObj.get());

    if (!firstPhase) {
        // The win's points are cleared from the bank as they move into the item's score, so the
        // next showing does not count them twice. The percentages above were taken beforehand.
        s_progress->setCollectedScore(0);
        init(float(initPerc), float(initPerc + collectedPerc));
        s_progress->setCurScore(int(std::ceil(float(initPerc + collectedPerc) / 100.0f * target)));
        return;
    }
    // A stated button can appear disabled and is enabled by update once an advert is ready, so it
    // is offered even without one. A plain button is shown only when an advert is ready now;
    // otherwise the way on appears without the delay.
    if (isRewardedAdReady() || fs1MultiplierStBtn) {
        animateShowBtn(fs1MultiplierBtn.get(), 0);
        animateShowBtn(fs1NoThanksBtn.get(), delayShowSkipBtns);
    } else {
        animateShowBtn(fs1NoThanksBtn.get(), 0);
    }
}

void WinFS::close() {
    isActive = false;
    object()->setActive(false);
}

void WinFS::showMultiplierText(int diamonds) {
    // Shows the resulting amount, not the factor: 10 diamonds at a multiplier of 2 read "+20".
    setButtonText(fs1MultiplierStBtn, fs1MultiplierBtn, "+" + std::to_string(diamonds));
}

void WinFS::showProgressTexts() {
    // In the second phase the diamond text shows the progress won, replacing the diamond count
    // open put there.
    const std::string text = "+" + std::to_string(collectedPerc) + "%";
    setText(diamondsTF, text);
    setButtonText(x2StBtn, x2Btn, text);
}

void WinFS::payDiamonds(int num, eng::SceneObject* from) {
    flyMoney(flyMoneyCont.get(), from ? from->transform().position() : eng::Vec3(), num, s_progress->diamondsBank(), {});
}

// --- First phase ------------------------------------------------------------------------------------

void WinFS::onMultiplierClick() {
    animateHideBtn(fs1MultiplierBtn.get(), 0);
    // Remembered so that OnReawardAdFail can bring back the right button. Nothing is multiplied
    // until the reward arrives.
    lastRewardClickBtn = fs1MultiplierBtn;
    showRewardedAd("x2_diamonds");
}

void WinFS::onMultiplierReward() {
    wasDiamondsRewardMul = true;
    // Computed from the win's own count, so a repeated reward cannot compound: 10 diamonds at 3
    // give 30 each time. The player still has to press the continue button to be paid.
    curNumCollectedDiaminds = initNumCollectedDiaminds * CURRENT_DIAMONDS_MULTIPLIER();
    // The multiplied diamonds are the player's from now on, even if the game closes before they land.
    s_progress->setCollectedDiamonds(curNumCollectedDiaminds);
    setText(fs1DiamondsTF, "+" + std::to_string(curNumCollectedDiaminds));
}

void WinFS::onFs1ContinueClick() {
    // Blocks further clicks during the change of phase, so the diamonds are not paid twice. The
    // last step of activateFs2 turns the buttons on again.
    setButtonsOn(allBtns, false);
    payDiamonds(curNumCollectedDiaminds, fs1DiamondsObj.get());
    if (!curItem().empty()) {
        activateFs2();
    } else {
        // No item to fill: the win's score is dropped.
        s_progress->setCollectedScore(0);
        leave();
    }
}

void WinFS::activateFs2() {
    const std::vector<eng::Transform*> first = byHeight(fsCont1);
    // Standing in for the second phase, the screen's own children are not its parts.
    const std::vector<eng::Transform*> second =
        fsCont2.get() == object() ? std::vector<eng::Transform*>{} : byHeight(fsCont2);
    const float p = float(first.size()), q = float(second.size());
    // Each child starts 0.05 s after the one below it. With three children the last shrink ends at
    // 0.1 + 0.35 = 0.45 s; the container is hidden at 0.5 s, and the second phase appears at 0.7
    // s, when its first child starts to grow.
    for (size_t i = 0; i < first.size(); ++i)
        eng::tweens().scale(*first[i], 0.01f, 0.35f).setEase(eng::Ease::InBack).setDelay(float(i) * 0.05f);
    for (size_t j = 0; j < second.size(); ++j) {
        eng::Transform& t = *second[j];
        // The child's own scale has to be read before it is shrunk, as the tween grows back to it.
        const eng::Vec3 scale = t.localScale();
        t.setLocalScale(scale * 0.001f);
        eng::tweens()
            .scale(t, scale, 0.35f)
            .setEase(eng::Ease::OutBack)
            .setDelay(float(j) * 0.05f + p * 0.05f + 0.55f);
    }

    // The points are moved before the animation has run. The delayed steps below read initPerc and
    // collectedPerc, which clearing the saved counters leaves unchanged.
    s_progress->setCollectedScore(0);
    s_progress->setCurScore(int(std::ceil(float(initPerc + collectedPerc) / 100.0f * float(targetScore()))));

    eng::Ref<WinFS> ref(this);
    auto at = [&](float seconds, void (*step)(WinFS&)) {
        eng::tweens()
            .delayedCall(seconds,
                         [ref, step] {
                             if (WinFS* s = ref.get()) step(*s);
                         })
            .setUpdate(eng::TweenUpdate::Real);
    };
    at(p * 0.05f + 0.35f, [](WinFS& s) { show(s.fsCont1, false); });
    // The picture is set to the old fill and the texts are changed before the container is shown,
    // so it does not appear with the first phase's values.
    at(p * 0.05f + 0.55f, [](WinFS& s) {
        if (s.itemProgress) s.itemProgress->preInit(s.curItem(), float(s.initPerc));
        s.showProgressTexts();
        show(s.fsCont2, true);
    });
    at(0.05f * (p + q + 0.35f) + 0.55f, [](WinFS& s) {
        // From here on advert rewards belong to the second phase.
        s.isActiveFS1 = false;
        s.init(float(s.initPerc), float(s.initPerc + s.collectedPerc));
        setButtonsOn(s.allBtns, true);
    });
}

// --- Second phase -------------------------------------------------------------------------------------

void WinFS::init(float was, float cur) {
    wasPerc = was;
    curPerc = cur;
    const std::string item = curItem();
    // An item without a picture would leave the player with no button: it is treated as no item.
    const bool hasPicture = itemProgress && !item.empty() && itemProgress->hasPicture(item);
    // With a picture the buttons wait for onFillEnd; without one the fill never runs, so the
    // button to leave is offered here.
    if (hasPicture) {
        eng::Ref<WinFS> ref(this);
        itemProgress->init(item, was, cur, [ref] {
            if (WinFS* s = ref.get()) s->onFillEnd();
        });
    } else {
        if (!item.empty()) eng::log::error("item progress screen: no picture of item '%s'", item.c_str());
        animateShowBtn(noThanksBtn.get(), 0);
        if (itemProgress) itemProgress->object()->setActive(false);
    }
    object()->setActive(true);
}

void WinFS::onFillEnd() {
    // The fill may pass 100: 80 % before and 40 % won give 120, which counts as complete. Below
    // 100 the doubler is offered once, as wasX2Reward rules out a second time.
    if (curPerc < 100) {
        if ((isRewardedAdReady() || x2StBtn) && !wasX2Reward) {
            animateShowBtn(x2Btn.get(), 0);
            animateShowBtn(noThanksBtn.get(), delayShowSkipBtns);
        } else {
            animateShowBtn(noThanksBtn.get(), 0);
        }
        return;
    }
    show(onCompleteObject, true);
    // Moves the saved choice to the next item now, while itemProgress still shows the completed
    // one. useItem depends on that picture for the name.
    changeItem();
    if (wasScoreMultipliedReward && ReciveBackWithoutReward()) {
        // The doubler's advert pays for the item too: no second advert, no way to decline.
        if (eng::SceneObject* icon =
                useBtn ? SceneObjectHelper::getChildByName(useBtn.get(), "RewardIcon") : nullptr)
            icon->setActive(false);
        if (noThanksBtn) {
            eng::Transform& t = noThanksBtn->transform();
            t.setPosition(t.position() + eng::Vec3(8000, 0, 0));
        }
        animateShowBtn(useBtn.get(), 0);
    } else {
        animateShowBtn(useBtn.get(), 0);
        animateShowBtn(noThanksBtn.get(), delayShowSkipBtns);
    }
}

void WinFS::onX2Click() {
    animateHideBtn(x2Btn.get(), 0);
    isWaitingX2Reward = true;
    lastRewardClickBtn = x2Btn;
    showRewardedAd("x2_progress");
}

void WinFS::onX2Reward() {
    // The flags are set before init, because onFillEnd reads them to choose the buttons for the
    // new fill.
    wasScoreMultipliedReward = wasX2Reward = true;
    for (const eng::Ref<eng::SceneObject>& b : {x2Btn, useBtn, noThanksBtn})
        hideBtnAtOnce(b.get());
    // collectedPerc must still be the single win here and in init. From 25 % with 30 % won, the
    // fill goes from 55 to 85; only then does collectedPerc become 60, for the "+60%" text.
    // Doubling it earlier would count the win four times.
    s_progress->setCurScore(
        int(std::ceil(float(initPerc + 2 * collectedPerc) / 100.0f * float(targetScore()))));
    init(float(initPerc + collectedPerc), float(initPerc + 2 * collectedPerc));
    collectedPerc *= 2;
    showProgressTexts();
}

void WinFS::onUseClick() {
    animateHideBtn(useBtn.get(), 0);
    // onX2Reward leaves this flag set. Without clearing it, the reward for this advert would go to
    // the doubler again.
    isWaitingX2Reward = false;
    lastRewardClickBtn = useBtn;
    // The item is also given free when no advert is ready, so a completed item can still be taken.
    if ((wasScoreMultipliedReward && ReciveBackWithoutReward()) || !isRewardedAdReady()) {
        useItem();
    } else {
        showRewardedAd("use_item");
    }
}

void WinFS::useItem() {
    // The picture shown still names the completed item after changeItem moved on.
    const std::string name =
        itemProgress && itemProgress->activeItem ? itemProgress->activeItem->object()->name : "";
    takeRewardItem(name, curItemUnlocked, false);
    show(noThanksBtn, false);
    // Moved away as well as hidden, so that a delayed show cannot put the button back within the
    // player's reach while the item is being taken.
    moveFarAway(noThanksBtn.get());
    setButtonsOn(allBtns, false);
    eng::Ref<WinFS> ref(this);
    eng::tweens()
        .delayedCall(2.0f,
                     [ref] {
                         if (WinFS* s = ref.get()) s->finish();
                     })
        .setUpdate(eng::TweenUpdate::Real);
}

void WinFS::onLeaveClick() {
    leave();
    animateHideBtn(noThanksBtn.get(), 0);
}

void WinFS::leave() {
    setButtonsOn(allBtns, false);
    const GameSettings* settings = GameSettings::config();
    // With a cap of 4, declined offers go 2, 3, 4 and stay at 4; a taken one returns to 2. Without
    // settings the multiplier keeps its value.
    if (wasDiamondsRewardMul) {
        CURRENT_DIAMONDS_MULTIPLIER() = 2;
    } else if (settings && CURRENT_DIAMONDS_MULTIPLIER() < settings->MAX_FS_DIAMONDS_MULTIPLIER) {
        // Grows up to the cap; a cap below 2 never lowers the offer.
        ++CURRENT_DIAMONDS_MULTIPLIER();
    }
    finish();
}

void WinFS::finish() {
    // Coins still in the air land now: the next level must not lose them.
    landFlyingMoney(flyMoneyCont.get());
    LevelLinks::call(LevelLinks::get().onFSClose);
}

} // namespace tb
