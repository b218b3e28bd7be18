/*
 * Runs one level from set-up to its end. On awake it reads the layout, sets the play modes and
 * puts the effect templates aside; the first tap then starts the level. Until gameFinished is set,
 * update calls checkWinLose, which spawns the next wave or leads to onWin or onFail, and from
 * there real-time delayed steps open the windows and outcome screens. Other code comes back in
 * through the entries set by fillLevelLinks. The flag isSceneChanging keeps restart and onFSClose
 * from reloading the scene twice.
 */
#include "game/level/game_controller.h"
#include "engine/content/reflection.h"
#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/scene/world.h"
#include "game/characters/character.h"
#include "game/characters/hero.h"
#include "game/characters/throw_object.h"
#include "game/core/effects.h"
#include "game/core/fade_effect_scene_load.h"
#include "game/core/particles.h"
#include "game/core/platform.h"
#include "game/core/saved_counter.h"
#include "game/core/scene_object_helper.h"
#include "game/opponents/enemy.h"
#include "game/opponents/giant_hats.h"
#include "game/powerups/grow_hero_trigger.h"
#include "game/services/ab_test.h"
#include "game/services/api_manager.h"
#include "game/services/event_reporting.h"
#include "game/settings/game_settings.h"
#include "game/settings/levels_report.h"
#include "game/ui/fatality_ui.h"
#include "game/ui/gift_window.h"
#include "game/ui/level_complete_screen.h"
#include "game/ui/level_complete_screen2.h"
#include "game/ui/outcome_screens.h"
#include "game/ui/rate_us_window.h"
#include "game/ui/revive_screen.h"
#include "game/ui/shop.h"
#include "game/ui/tutorial.h"
#include "game/ui/ui_manager.h"
#include "game/ui/win_fs.h"
#include <algorithm>
#include <cmath>

namespace tb {

ENG_COMPONENT(GameController, GameController::kExecutionOrder);

namespace {
constexpr const char* kReplayPlacement = "ad_on_replay";

// The live hero; in a level without a Hero, the first player fighter.
Character* hero() {
    if (Hero* h = Hero::current()) return h;
    for (const eng::Ref<Character>& c : Character::allCharacters())
        if (c && c->isPlayer) return c.get();
    return nullptr;
}

// An interstitial without end callback.
void requestInterstitial() { APIManager::ShowInterstitial(kReplayPlacement, {}); }

events::LevelDescriptors describe(const GameController& gc) {
    events::LevelDescriptors d;
    d.progressionName = gc.getLevelStr();
    d.eventName = gc.getLevelEventName();
    d.number = GameSettings::CurOriginalLevelIdx();
    d.count = GameSettings::numLevelsStart();
    d.loop = GameSettings::LevelsLoops();
    // Whole seconds of real time, rounded down, so slow motion does not distort it: 73.9 s after
    // the stored start gives 73.
    d.time = int(std::floor(eng::time().realtimeSinceStartup - double(gc.levelStartTime)));
    d.progress = gc.getLevelProgress();
    d.revives = GameSettings::curNumRevives();
    return d;
}

// "win", "skip", "lose" or "restart": the analytics and the run's levels report.
void reportLevelEnd(const GameController& gc, const char* result) {
    events::levelFinish(describe(gc), result);
    LevelsReport::levelEnded(result);
}

// Serves restarting, skipping and leaving a finished level alike: the scene name stays the same,
// and the awake of the new controller picks up whatever layout was built.
void reloadActiveScene(std::function<void()> fadeInCallback) {
    FadeEffectSceneLoad::Fade(eng::Engine::current().scenes.activeSceneName(), eng::Color::black(), 2,
                              std::move(fadeInCallback), {});
}

// Real-time delayed calls that reach this controller only while it lives.
void later(GameController* self, float seconds, std::function<void(GameController&)> fn) {
    // The step holds this reference instead of a bare pointer and hands the controller to `fn`, so
    // callers need not capture `this` in their lambdas.
    eng::Ref<GameController> ref(self);
    platform::delayedCall(seconds, [ref, fn = std::move(fn)] {
        if (GameController* gc = ref.get()) fn(*gc);
    });
}
} // namespace

void GameController::awake() {
    s_current->reset(this);
    fillLevelLinks();

    // The layout the settings object built.
    levelObject.reset(eng::findObjectOfType<LevelObject>());
    LevelObject* layout = levelObject.get();

    // The play modes the layout asks for.
    // The player's test group may play every level without aim mode.
    const ABTestSetting* group = ABTest::curABTestSetting();
    // The modes from here on are written with or without a layout, falling back to false or 1, so
    // that a value from an earlier level cannot stay in force.
    run().isAimMode = layout && layout->useAimMode && !(group && group->ignoreAimMode);
    // No second test of `layout` is needed: aim mode is true only with a layout, and && stops
    // before the pointer is used otherwise.
    run().isAimAllAxis = run().isAimMode && layout->aimAllAxis;
    run().throwPowerMultiplier = layout ? layout->throwPowerMultiplier : 1;
    run().throwPowerMultiplierEnemies = layout ? layout->throwPowerMultiplierEnemies : 1;
    // The cycle-level flag counts only once LevelsLoops() is above 1: at 1 it leaves rolls off, at
    // 2 it turns them on.
    run().useRolls =
        layout && (layout->useRolls || (layout->useRollsOnCycleLevel && GameSettings::LevelsLoops() > 1));

    // Giant mode: any giant in the level.
    run().isGiantMode = false;
    for (Character* c : eng::findObjectsOfType<Character>())
        if (c->isGiant) run().isGiantMode = true;

    // Effect templates, kept switched off until copied.
    if (eng::SceneObject* e = SceneObjectHelper::getSceneObjectByName("ThrowEffect"); e && e->activeSelf()) {
        // Kept only if it was switched on in the scene, unlike the two templates below. Otherwise
        // the reference is not set here, and getNewThrowEffect returns null for an empty one.
        throwEffectBase.reset(e);
        e->setActive(false);
    }
    if (eng::SceneObject* e = SceneObjectHelper::getSceneObjectByName("StartBiggerEffect")) {
        // This object is not copied: activateGrowEffect plays it in place and update moves it
        // along with the hero.
        startBiggerEffect.reset(e);
        e->setActive(false);
    }
    if (eng::SceneObject* e = SceneObjectHelper::getSceneObjectByName("GiantHitEffect")) {
        giantHitEffect.reset(e);
        particles::stop(e, false);
        e->setActive(false);
    }

    // Every child of the throwables holder is a throwable.
    eng::SceneObject* holder = SceneObjectHelper::getSceneObjectByName("ThrowableObjects");
    // A holder at the scene's root wins; the layout's own is looked for only without one, and only
    // among its direct children.
    if (!holder && layout) holder = SceneObjectHelper::getChildByName(layout->object(), "ThrowableObjects");
    if (holder)
        for (eng::Transform* ch : holder->transform().children())
            if (!ch->object()->getComponent<ThrowObject>()) ch->object()->addComponent<ThrowObject>();

    // Duel mode: a duel ball anywhere in the level.
    run().isDuelMode = false;
    for (ThrowObject* t : eng::findObjectsOfType<ThrowObject>())
        if (t->reflectFromWalls) run().isDuelMode = true;

    // Enemies, in the layout's skin when it replaces theirs.
    std::vector<Enemy*> enemies = eng::findObjectsOfType<Enemy>();
    if (layout && layout->replaceEnemyAvatar)
        for (Enemy* e : enemies)
            e->changeAvatar(layout->replaceEnemyAvatar.get());
    // Counted before setupWaves switches the later waves off, so the number does not depend on
    // whether a search finds inactive objects. getLevelProgress divides by it.
    levelNumEnemies = int(enemies.size());

    // Waves: every wave after the first is switched off until its turn.
    numWaves = layout ? int(layout->wavesConfig.size()) : 0;
    if (layout && !layout->wavesConfig.empty()) setupWaves();

    LevelsReport::levelBegan(GameSettings::curLevel(), GameSettings::CurOriginalLevelIdx());
}

// Called from awake when the layout lists waves, otherwise from the first lateUpdate. The flag is
// set before the early return, so a level without waves is not asked again every frame.
void GameController::setupWaves() {
    wavesInited = true;
    LevelObject* layout = levelObject.get();
    if (!layout || layout->wavesConfig.empty()) return;
    for (size_t w = 1; w < layout->wavesConfig.size(); ++w)
        for (const eng::Ref<Character>& c : layout->wavesConfig[w].waveEnemies)
            if (c) c->object()->setActive(false);
    spawnWave(0);
}

eng::Vec3 GameController::spawnPoint() const {
    LevelObject* layout = levelObject.get();
    if (layout && layout->wavesSpawnPointObject) return layout->wavesSpawnPointObject->transform().position();
    return eng::Vec3();
}

// Needs a live layout and a wave index below wavesConfig.size(). Neither is checked here;
// setupWaves and checkWinLose do that before they call.
void GameController::spawnWave(int wave) {
    const eng::Vec3 point = spawnPoint();
    for (const eng::Ref<Character>& c : levelObject->wavesConfig[size_t(wave)].waveEnemies)
        if (c) c->spawn(point);
}

void GameController::start() {
    // By now awake has applied the layout's enemy skin, so a skin selected in the shop goes on
    // after it and replaces it.
    updateShopItems();
    if (Tutorial::needShow()) Tutorial::Activate(false, {});
    if (levelObject && levelObject->removeGiantHats)
        if (GiantHats* hats = GiantHats::current()) hats->object()->setActive(false);
}

void GameController::update() {
    // The start-bigger effect follows the hero.
    if (startBiggerEffect)
        if (Character* h = hero()) startBiggerEffect->transform().setPosition(h->transform().position());

    // The first tap starts the level; taps on the open shop do not.
    if (!gameStarted && !Shop::IsActive() && eng::input().pointerDown())
        if (UIManager* ui = UIManager::current(); ui && !ui->hitsStartBlockUI()) startGame();

    // Debug restart; with Ctrl from the first level.
    if (eng::input().keyDown(eng::Key::R)) {
        // Set before the reload, so the new scene starts with level 1 as the current one. Passing
        // false below leaves out the advert and the "restart" report.
        if (eng::input().modifiers() & eng::ModCtrl) GameSettings::setCurLevel(1);
        restart(false);
    }

    // Both outcomes, a skip, a reload and an open fatality dialog set gameFinished and so suspend
    // this check; revive and endFatalityDialog clear it and the check resumes.
    if (!gameFinished) checkWinLose();
}

void GameController::lateUpdate() {
    if (!wavesInited) setupWaves();
}

void GameController::startGame() {
    // A tap seen by update and a call through StartGame can both arrive here; only the first one
    // counts and reports a start, until revive clears the flag.
    if (gameStarted) return;
    gameStarted = true;
    Tutorial::OnGameStarted();
    // Raised before the report, so the count that describe puts into it includes this start. At
    // INT_MAX the counter stays where it is.
    GameSettings::setNumLevelsStart(saturatingAdd(GameSettings::numLevelsStart(), 1));
    events::levelStart(describe(*this));
    levelStartTime = float(eng::time().realtimeSinceStartup);
}

void GameController::checkWinLose() {
    // endFatalityDialog makes the check itself once the dialog's result is in.
    if (isFatalityDialog) return;
    bool heroesAlive = true;
    for (const eng::Ref<Character>& ref : Character::allCharacters())
        if (const Character* c = ref.get(); c && c->isPlayer && c->isDead) heroesAlive = false;
    // A loss goes before a win: if a player fighter and the last opponent are both dead in the
    // same check, this branch is passed over and onFail runs.
    if (heroesAlive && Character::opponentsLeft() == 0) {
        // Moves on to the wave after the one just beaten. In a level of 3 waves, reaching 1 or 2
        // spawns that wave, while reaching 3 finds none left and wins the level.
        ++curWave;
        LevelObject* layout = levelObject.get();
        if (layout && !layout->wavesConfig.empty() && curWave < int(layout->wavesConfig.size()))
            spawnWave(curWave);
        else
            onWin();
    } else if (!heroesAlive) {
        onFail();
    }
}

void GameController::onWin() {
    if (gameFinished) return;
    isWin = true;
    gameFinished = true;
    eng::audio().play("win_jingle");
    if (const Character* h = hero()) Effects::Play(Effects::Kind::Win, h->transform().position());
    // Reported before addLevelComplete changes the saved progress, so the descriptors are those of
    // the level just played.
    reportLevelEnd(*this, "win");
    GameSettings::addLevelComplete();

    if (UIManager* ui = UIManager::current()) {
        ui->onGameFinished(true);
        ui->hideAfterRestartMenu(false);
    }

    GameSettings* settings = GameSettings::config();
    // Drawn once and rounded down (7.9 gives 7), so that whichever reward screens are present get
    // the same amount.
    const int diamonds = settings ? int(std::floor(settings->LEVELS_NUM_DIAMONDS.getRandValue())) : 0;
    // Saturates: a long level of hits at a large score per hit must not wrap around.
    const int score = int(
        std::min<int64_t>(int64_t(numEnemyHits) * (settings ? settings->scorePerEnemyHit : 0), INT32_MAX));
    if (WinFS::current()) {
        WinFS::addColectedDiamonds(diamonds);
        WinFS::addLevelScore(score);
    }
    if (LevelCompleteScreen::current()) {
        LevelCompleteScreen::addColectedDiamonds(diamonds);
        LevelCompleteScreen::addLevelScore(score);
    }
    if (LevelCompleteScreen2::current()) LevelCompleteScreen2::addColectedDiamonds(diamonds);

    // Asked before numCompletesFromStart goes up below, so the answer cannot include this win in
    // that count.
    const bool rateUsDue = RateUsWindow::needToShow();
    const bool giftWindowExists = GiftWindow::current() != nullptr;
    // The rate window goes first, and a negative minimum level turns gifts off. With a minimum of
    // 3 and a gift every 5 levels, a current level of 3 gives none, while 4 gives one if at least
    // 5 have passed since the last. The current level is read after addLevelComplete.
    const bool giftDue = !rateUsDue && giftWindowExists && settings && settings->MIN_GIFT_WINDOW_LEVEL >= 0 &&
                         GameSettings::curLevel() > settings->MIN_GIFT_WINDOW_LEVEL &&
                         GameSettings::elapsedSublevelLastGiftWindow() >= settings->GIFT_WINDOW_EVERY_LEVELS;

    // 2 more seconds when the hero holds a fighter's body: it is thrown at nobody meanwhile.
    const Hero* h = Hero::current();
    const ThrowObject* held = h ? h->throwObject.get() : nullptr;
    const float extra = held && held->thisCharacter ? 2.0f : 0.0f;
    ++RateUsWindow::numCompletesFromStart();

    if (rateUsDue) {
        later(this, extra + 2, [](GameController& gc) {
            // The controller is alive when this step runs, but the window closes at some later
            // moment, so the close callback needs a reference of its own to test.
            eng::Ref<GameController> ref(&gc);
            RateUsWindow::Show([ref] {
                if (GameController* c = ref.get()) c->onRateUsWindowClose();
            });
        });
    } else if (giftDue) {
        // No close callback: the window calls onGiftWindowClosed itself.
        later(this, extra + 2, [](GameController&) { GiftWindow::Activate({}); });
        // Starts the count again as soon as the window is scheduled, without waiting for it to
        // open or close.
        GameSettings::setElapsedSublevelLastGiftWindow(0);
    } else {
        // Gives 3 seconds, or 5 when a body is held. The two branches above do not call this;
        // their windows lead on to the reward screen when they close.
        continueOnWin(extra + 3);
    }
}

void GameController::continueOnWin(float delay) {
    // The first reward screen present in the scene: the item progress screen, then the level
    // complete screens, each of those after an interstitial and a second.
    if (WinFS::current()) {
        // No advert is requested on this path before the screen opens; onFSClose asks for one
        // during the reload unless a level complete screen exists.
        later(this, delay, [](GameController&) { WinFS::Open(true); });
        return;
    }
    // Both Activate functions share this signature, so one pointer picks the screen and the steps
    // around the advert are written once.
    void (*activate)(bool, std::function<void()>) = nullptr;
    if (LevelCompleteScreen::current())
        activate = &LevelCompleteScreen::Activate;
    else if (LevelCompleteScreen2::current())
        activate = &LevelCompleteScreen2::Activate;
    if (activate) {
        later(this, delay, [activate](GameController& gc) {
            eng::Ref<GameController> self(&gc);
            // The screen waits for the advert's end callback and then one more second. With no API
            // manager active, showInterstitial runs the callback itself, so the screen still
            // opens. The controller may go away during the advert, hence the test of `self`.
            gc.showInterstitial([self, activate] {
                if (self) later(self.get(), 1, [activate](GameController&) { activate(true, {}); });
            });
        });
        return;
    }
    // Otherwise the win screen.
    if (!WinScreen::current()) eng::log::error("level scene: no screen to show a win on");
    later(this, delay, [](GameController&) { WinScreen::Activate(true, {}); });
    // Comes before the screen although it is scheduled after it: with a delay of 3 the advert is
    // requested at 1 second and the screen opens at 3.
    later(this, delay / 3, [](GameController&) { requestInterstitial(); });
}

bool GameController::showInterstitial(std::function<void()> endCallback) {
    if (!APIManager::active()) {
        // Nothing would call the end callback; the flow must not wait for it.
        run().wasInterstitial = false;
        if (endCallback) endCallback();
        return false;
    }
    // The callback is moved away here and must not be used afterwards. The result is also kept in
    // the run's state, besides being returned.
    run().wasInterstitial = APIManager::ShowInterstitial(kReplayPlacement, std::move(endCallback));
    return run().wasInterstitial;
}

// Picks up the win flow that onWin leaves open when a gift is due; without this call no reward
// screen would follow the gift window.
void GameController::onGiftWindowClosed() {
    run().wasInterstitial = APIManager::ShowInterstitial(kReplayPlacement, {});
    continueOnWin(run().wasInterstitial ? 0.5f : 0.3f);
}

void GameController::onFail() {
    if (gameFinished) return;
    isWin = false;
    gameFinished = true;
    eng::audio().play("fail_jingle");
    if (UIManager* ui = UIManager::current()) {
        ui->onGameFinished(false);
        ui->hideAfterRestartMenu(false);
    }
    // Without a revive screen a loss goes on to the fail path even with a rewarded advert ready,
    // so the player is never left on an ended level.
    if (ReviveScreen::current() && APIManager::active() && APIManager::IsRewardedAdReady()) {
        // The loss is not reported yet, because a revive lets the level go on. onCancelRevive
        // reports it if the player declines, while the path below reports it at once.
        ReviveScreen::Activate();
    } else {
        continueOnFail(0.7f);
    }
}

void GameController::continueOnFail(float delay) {
    trackLevelFail();
    if (!FailScreen::current()) eng::log::error("level scene: no screen to show a loss on");
    later(this, delay, [](GameController&) { FailScreen::Activate(true, {}); });
    // Half the delay puts the advert ahead of the screen: for the 0.7 passed by onFail, the
    // request comes at 0.35 s and the screen at 0.7 s.
    later(this, delay / 2, [](GameController&) { requestInterstitial(); });
}

void GameController::trackLevelFail() { reportLevelEnd(*this, "lose"); }

std::string GameController::getLevelStr() const { return "LEVEL" + std::to_string(GameSettings::curLevel()); }

// Built on the original level index, where getLevelStr uses the current level number, so the two
// names can carry different numbers.
std::string GameController::getLevelEventName() const {
    return "level_" + std::to_string(GameSettings::CurOriginalLevelIdx());
}

int GameController::getLevelProgress() const {
    // A level of bots only has no enemies: its progress stays 0 rather than dividing by zero.
    const double share = double(numEnemyHits) / double(std::max(levelNumEnemies, 1)) * 100;
    // Hits can outnumber enemies, hence the cap: with 7 enemies, 3 hits give 42 (42.86 rounded
    // down) and 9 hits give 100.
    return int(std::floor(std::min(100.0, share)));
}

void GameController::revive() {
    eng::audio().play("revive");
    if (Character* h = hero()) h->revive();
    // Lets update check for the end again. The hero has to be alive by then, since a dead one
    // would lead straight back to onFail.
    gameFinished = false;
    if (UIManager* ui = UIManager::current()) ui->onRevive();
    GameSettings::setCurNumRevives(saturatingAdd(GameSettings::curNumRevives(), 1));
    // The next accepted tap goes through startGame again, as at the beginning of the level.
    gameStarted = false;
}

void GameController::onCancelRevive() {
    trackLevelFail();
    requestInterstitial();
    // Passes false because the loss has just been reported and an advert requested; true would add
    // a second advert and a "restart" report.
    later(this, 0.4f, [](GameController& gc) { gc.restart(false); });
}

void GameController::restart(bool isIngameRestart) {
    if (UIManager* ui = UIManager::current()) ui->hideAfterRestartMenu(false);
    if (isIngameRestart) requestInterstitial();
    if (isSceneChanging) return;
    // Keeps update from finding a win or a loss while the scene fades out.
    gameFinished = true;
    isSceneChanging = true;
    // Only a restart from inside the level ends it with this report; when onCancelRevive comes
    // here, the loss is already recorded.
    if (isIngameRestart) reportLevelEnd(*this, "restart");
    reloadActiveScene({});
}

void GameController::skipLevel() {
    isWin = true;
    gameFinished = true;
    // A skip completes the level without the rewards of onWin: no diamonds, score or windows. As
    // there, the report goes out before the progress changes.
    reportLevelEnd(*this, "skip");
    GameSettings::addLevelComplete();
    reloadActiveScene({});
}

void GameController::onFSClose() {
    if (isSceneChanging) return;
    gameFinished = true;
    isSceneChanging = true;
    // The level complete screens showed an interstitial before they opened.
    needInterstitalOnFadeIn = !LevelCompleteScreen::current() && !LevelCompleteScreen2::current();
    eng::Ref<GameController> self(this);
    reloadActiveScene([self] {
        // The fade goes on after this call and may outlast the controller, whose scene is being
        // replaced; the callback then does nothing.
        GameController* gc = self.get();
        if (!gc) return;
        if (gc->needInterstitalOnFadeIn) gc->showInterstitial({});
        gc->needInterstitalOnFadeIn = false;
    });
}

void GameController::startFatalityDialog() {
    if (isFatalityDialog) return;
    // Here the flag pauses the level and does not end it: neither onWin nor onFail has run, and
    // endFatalityDialog clears it again.
    gameFinished = true;
    isFatalityDialog = true;
    FatalityUI::Activate(true, {});
}

void GameController::onFatalityAccept() {
    for (const eng::Ref<Character>& c : Character::allCharacters())
        if (c && c->giant.waitesFatalityResponce) c->activateFatality();
    // Leaves the fatality 2 seconds of real time. Both flags stay set meanwhile, so no outcome
    // screen interrupts it; a cancel ends the dialog at once.
    later(this, 2, [](GameController& gc) { gc.endFatalityDialog(); });
}

void GameController::onFatalityCancel() {
    for (const eng::Ref<Character>& c : Character::allCharacters())
        if (c && c->giant.waitesFatalityResponce) c->cancelFatality();
    endFatalityDialog();
}

void GameController::endFatalityDialog() {
    isFatalityDialog = false;
    // Both flags must be cleared before the check: checkWinLose returns while the dialog flag is
    // set, and onWin and onFail return while gameFinished is.
    gameFinished = false;
    checkWinLose();
}

void GameController::onGiantHit(eng::Vec3 position) {
    eng::audio().play("critical_hit");
    // Each hit gets its own copy, so hits in quick succession do not cut one another's effect
    // short.
    eng::SceneObject* fx = particles::playCopy(giantHitEffect.get(), position);
    if (!fx) return;
    eng::Ref<eng::SceneObject> ref(fx);
    // Goes to the platform call directly, because removing the copy does not need the controller.
    // The reference covers a copy that was destroyed earlier.
    platform::delayedCall(particles::duration(fx), [ref] {
        if (ref) eng::destroy(ref.get());
    });
}

void GameController::startBigger() {
    activateGrowEffect();
    if (Hero* h = Hero::current()) h->startBigger();
}

void GameController::activateGrowEffect() {
    if (!startBiggerEffect) return;
    startBiggerEffect->setActive(true);
    // Clearing what is left of an earlier run makes a second call start the effect afresh.
    particles::stop(startBiggerEffect.get(), true);
    particles::play(startBiggerEffect.get());
}

eng::SceneObject* GameController::getNewThrowEffect() {
    return throwEffectBase ? eng::instantiate(throwEffectBase.get()) : nullptr;
}

void GameController::updateShopItems() {
    Shop* shop = Shop::current();
    if (!shop) return;
    if (UIManager* ui = UIManager::current()) ui->onShopUpdate();
    applySelectedItems(shop->getSelectedItems());
}

// Turns names such as "item3", "enemy2" or "hat1" into zero-based indices (2, 1 and 0) and puts on
// what they select. When several names of one kind are given, the last valid one counts.
void GameController::applySelectedItems(const std::vector<std::string>& names) {
    if (names.empty()) return;
    // Lies outside what digits can produce, since the lowest result, from "0", is -1.
    constexpr int kNotANumber = -1000;
    // -1 stands for nothing selected and fails the >= 0 tests below, so that kind keeps its
    // present look.
    int heroIdx = -1, enemyIdx = -1, hatIdx = -1;
    auto indexAfter = [kNotANumber](const std::string& name, size_t prefix) {
        const std::string digits = name.substr(prefix);
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return kNotANumber;
        // At most 9 digits get this far, so the largest value, 999999999, still fits an int.
        return std::atoi(digits.c_str()) - 1;
    };
    // A name whose rest is not a number names no skin and overrides nothing.
    auto take = [&](int& slot, const std::string& n, size_t prefix) {
        if (int idx = indexAfter(n, prefix); idx != kNotANumber) slot = idx;
    };
    for (const std::string& n : names) {
        if (n.starts_with("item"))
            take(heroIdx, n, 4);
        else if (n.starts_with("enemy"))
            take(enemyIdx, n, 5);
        else if (n.starts_with("hat"))
            take(hatIdx, n, 3);
    }
    // The index last applied is remembered, so another shop update with the same selection does
    // not swap the avatars again.
    if (heroIdx >= 0 && heroIdx != initedHeroAvatarIdx) {
        initedHeroAvatarIdx = heroIdx;
        if (Character* h = hero()) h->changeAvatar(heroIdx);
        for (GrowHeroTrigger* g : eng::findObjectsOfType<GrowHeroTrigger>())
            g->changeAvatar(heroIdx);
    }
    if (enemyIdx >= 0 && enemyIdx != initedEnemiesAvatarIdx) {
        initedEnemiesAvatarIdx = enemyIdx;
        for (Enemy* e : eng::findObjectsOfType<Enemy>())
            e->changeAvatar(enemyIdx);
    }
    if (hatIdx >= 0) GiantHats::ActivateHat(hatIdx);
}

void GameController::onDestroy() {
    // No delayed step of this level may reach the next scene.
    platform::killAllTweens();
    // If another controller has already registered itself in awake, its entry must stay; only this
    // one's own is removed.
    if (s_current->get() == this) s_current->reset();
}

// Every entry goes to the live controller, as the class-wide wrappers below do.
void GameController::fillLevelLinks() {
    // Wraps a method so that the controller is looked up at each call and not when the link is
    // made. A link called with no live controller does nothing.
    const auto live = [](void (GameController::*step)()) {
        return [step] {
            if (GameController* gc = current()) (gc->*step)();
        };
    };
    LevelLinks::get().level = []() -> LevelState* { return current(); };
    LevelLinks::get().addEnemyHit = &AddEnemyHit;
    LevelLinks::get().onGiantHit = &OnGiantHit;
    LevelLinks::get().activateGrowEffect = &ActivateGrowEffect;
    LevelLinks::get().newThrowEffect = [] {
        // Links that return something need a value for when no controller lives: null here, 0 for
        // the level complete coefficient.
        GameController* gc = current();
        return gc ? gc->getNewThrowEffect() : nullptr;
    };
    LevelLinks::get().startFatalityDialog = live(&GameController::startFatalityDialog);
    LevelLinks::get().onFSClose = live(&GameController::onFSClose);
    LevelLinks::get().onGiftWindowClosed = live(&GameController::onGiftWindowClosed);
    LevelLinks::get().restart = [](bool isIngameRestart) {
        if (GameController* gc = current()) gc->restart(isIngameRestart);
    };
    LevelLinks::get().revive = &Revive;
    LevelLinks::get().cancelRevive = &OnCancelRevive;
    LevelLinks::get().updateShopItems = live(&GameController::updateShopItems);
    LevelLinks::get().onTutorEnd = live(&GameController::onTutorEnd);
    LevelLinks::get().onPlayClick = live(&GameController::onPlayClick);
    LevelLinks::get().skipLevel = live(&GameController::skipLevel);
    LevelLinks::get().startBigger = &StartBigger;
    LevelLinks::get().onFatalityAccept = live(&GameController::onFatalityAccept);
    LevelLinks::get().onFatalityCancel = live(&GameController::onFatalityCancel);
    LevelLinks::get().levelCompleteCoef = [] {
        const GameController* gc = current();
        return gc ? gc->getLevelCompleteCoef() : 0.0f;
    };
}

void GameController::StartGame() {
    if (GameController* gc = current()) gc->startGame();
}
void GameController::Revive() {
    if (GameController* gc = current()) gc->revive();
}
void GameController::OnCancelRevive() {
    if (GameController* gc = current()) gc->onCancelRevive();
}
void GameController::OnGiantHit(eng::Vec3 position) {
    if (GameController* gc = current()) gc->onGiantHit(position);
}
void GameController::StartBigger() {
    if (GameController* gc = current()) gc->startBigger();
}
void GameController::ActivateGrowEffect() {
    if (GameController* gc = current()) gc->activateGrowEffect();
}
// This count feeds both the score in onWin and the percentage in getLevelProgress.
void GameController::AddEnemyHit() {
    if (GameController* gc = current()) ++gc->numEnemyHits;
}

} // namespace tb
