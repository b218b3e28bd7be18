/*
 * Keeps one settings object alive across scene loads, holds the player's saved progress, and
 * builds a level whenever a settings component wakes. The first instance becomes the live one; a
 * later copy passes its hats over and has the live one run initLevel(). That call turns the saved
 * level number into a layout clone and a data record, which the static getters then expose.
 * addLevelComplete() and gotoLevel() set wasLevelChange(), which tells initLevel() to note a new
 * record index instead of repeating the last one.
 */
#include "game/settings/game_settings.h"
#include "engine/content/reflection.h"
#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/scene/world.h"
#include "engine/services/services.h"
#include "game/core/array_tools.h"
#include "game/core/platform.h"
#include "game/core/saved_counter.h"
#include "game/core/saved_int_list.h"
#include "game/settings/level_state.h"
#include "game/settings/levels_report.h"
#include <algorithm>
#include <cmath>

namespace tb {

ENG_COMPONENT(GameSettings, GameSettings::kExecutionOrder);


namespace {
// The counters sit outside the component, so the static progress getters and setters work even
// when no settings object is live.
PerRun<SavedCounter> s_curLevel{SavedCounter{"Level", 1, 1}};
PerRun<SavedCounter> s_numDiamonds{SavedCounter{"NumDiamonds", 0}};
PerRun<SavedCounter> s_elapsedSublevelLastGiftWindow{SavedCounter{"ElapsedSublevelLastGiftWindow", 0}};
PerRun<SavedCounter> s_curSessionIdx{SavedCounter{"SessionIdx", 0}};
PerRun<SavedCounter> s_numLevelsStart{SavedCounter{"NumLevelsStart", 0}};
PerRun<SavedCounter> s_curNumRevives{SavedCounter{"CurNumRevives", 0}};

constexpr const char* kLastUsedLevelsDatasKey = "LastUsedLevelsDatas";
} // namespace

int GameSettings::curLevel() { return s_curLevel->get(); }
void GameSettings::setCurLevel(int v) { s_curLevel->set(v); }
int GameSettings::numDiamonds() { return s_numDiamonds->get(); }
void GameSettings::setNumDiamonds(int v) { s_numDiamonds->set(v); }
int GameSettings::elapsedSublevelLastGiftWindow() { return s_elapsedSublevelLastGiftWindow->get(); }
void GameSettings::setElapsedSublevelLastGiftWindow(int v) { s_elapsedSublevelLastGiftWindow->set(v); }
int GameSettings::curSessionIdx() { return s_curSessionIdx->get(); }
void GameSettings::setCurSessionIdx(int v) { s_curSessionIdx->set(v); }
int GameSettings::numLevelsStart() { return s_numLevelsStart->get(); }
void GameSettings::setNumLevelsStart(int v) { s_numLevelsStart->set(v); }
int GameSettings::curNumRevives() { return s_curNumRevives->get(); }
void GameSettings::setCurNumRevives(int v) { s_curNumRevives->set(v); }

// Parses the saved text once and then answers from the cached list. The reference shows the new
// contents after setLastUsedLevelsDatas(), so a caller that edits the list must take a copy, as
// initLevel() does.
const std::vector<int>& GameSettings::lastUsedLevelsDatas() {
    if (!m_lastUsedLevelsDatas)
        m_lastUsedLevelsDatas =
            parseSavedIntList(eng::store().getString(kLastUsedLevelsDatasKey), kLastUsedLevelsDatasKey);
    return *m_lastUsedLevelsDatas;
}

void GameSettings::setLastUsedLevelsDatas(std::vector<int> list) {
    // The text is made before the list is moved into the cache; the other way round, an emptied
    // list would be stored.
    eng::store().setString(kLastUsedLevelsDatasKey, savedIntListText(list));
    m_lastUsedLevelsDatas = std::move(list);
}

// The counter changes before the link is called, so a display that reads numDiamonds() from the
// link gets the new total. With no link set, only the counter changes.
void GameSettings::addDiamonds(int num) {
    s_numDiamonds->add(num);
    LevelLinks::call(LevelLinks::get().diamondsChanged);
}

void GameSettings::removeDiamonds(int num) {
    s_numDiamonds->add(-num);
    LevelLinks::call(LevelLinks::get().diamondsChanged);
}

// With dontChangeLevelOnWin set on the live settings, a win leaves everything here as it was: the
// level, the gift window count and the revives used.
void GameSettings::addLevelComplete() {
    if (active() && config()->dontChangeLevelOnWin) return;
    s_curLevel->add(1);
    wasLevelChange() = true;
    s_elapsedSublevelLastGiftWindow->add(1);
    setCurNumRevives(0);
}

void GameSettings::GotoLevel(int level) {
    if (GameSettings* s = instance()) s->gotoLevel(level);
}

// The number is stored unchecked; initLevel() deals with values below 1 and beyond the last
// layout. Level and flag must be set before the restart, because the level set-up that follows
// reads both.
void GameSettings::gotoLevel(int level) {
    setCurLevel(level);
    wasLevelChange() = true;
    if (LevelLinks::get().restart) LevelLinks::get().restart(true);
}

int GameSettings::CurOriginalLevelIdx() { return active() ? config()->curOriginalLevelIdx : 0; }

// Points into the live settings object, so the next initLevel() overwrites the record behind the
// pointer. Copy it to keep it across levels.
const LevelData* GameSettings::CurLevelData() { return active() ? &config()->curLevelData : nullptr; }

// One-based pass through the layout list, or -1 without live settings. With 10 layouts, level 10
// gives floor(0.9) + 1 = 1 and level 11 gives floor(1.0) + 1 = 2.
int GameSettings::LevelsLoops() {
    if (!active()) return -1;
    const double n = double(config()->levelsTemplates.size());
    return int(std::floor(double(curLevel() - 1) / n)) + 1;
}

// With the default of 5 this holds for levels 5, 10, 15 and so on. The lower bound of 1 declared
// in reflect() keeps the divisor from being zero.
bool GameSettings::IsFatalityLevel() {
    if (!active()) return false;
    return curLevel() % config()->fatalityEveryLevel == 0;
}

float GameSettings::screenPixelsPerCm() {
    float dpi = platform::screenDpi();
    // A reported density of 0 would make every physical size zero pixels, so 160 stands in, giving
    // about 63 pixels per centimetre.
    if (dpi == 0) dpi = 160;
    return dpi / inchesToCentimeters;
}

// Runs for the first instance and for each later copy. The order matters: the store is cleared
// before the session count is raised, and a live instance exists before initLevel() is called on
// it.
void GameSettings::awake() {
    if (!*s_instance) {
        eng::time().targetFrameRate = 60;
        if (CLEAR_SAVES) {
            eng::store().deleteAll();
            eng::store().save();
        }
        s_instance->reset(this);
        eng::dontDestroyOnLoad(object());
    } else {
        // A later load's copy: it hands over below and goes at the end of the frame.
        eng::destroy(object());
    }

    // Holds for one awake() per run of the app, so scene reloads neither count as new sessions nor
    // register the report sections again.
    if (isFirstRun()) {
        isFirstRun() = false;
        platform::reserveTweens(200, 150);
        platform::soundButtonTaps();
        eng::progressionAnalytics().initialize();
        s_curSessionIdx->add(1);
        LevelsReport::attach(eng::Engine::current());
    }

    GameSettings* live = instance();
    // Only the hats follow the newly loaded scene; the other tuning values stay those of the first
    // instance.
    if (live != this) live->giantHats = giantHats;
    // The time scale outlives a scene load, so a level left while time was slowed or stopped would
    // otherwise pass that on to the next.
    eng::time().timeScale = 1;
    live->initLevel();
}

void GameSettings::onDestroy() {
    // A discarded copy is destroyed while the live object goes on, so only the live one may clear
    // the pointer.
    if (s_instance->get() == this) s_instance->reset();
}

// Works in three steps: remove stray layouts, clone the layout for the level, choose the data
// record. The checks come first because both list sizes are used as divisors or index limits
// below; a failed check returns with nothing built.
void GameSettings::initLevel() {
    if (!ENG_CHECK(!levelsTemplates.empty(),
                   "GameSettings.levelsTemplates is empty: list the level layouts in the scene") ||
        !ENG_CHECK(levelsConfig && !levelsConfig->levelsData.empty(),
                   "GameSettings.levelsConfig has no records: name a levels asset with at least one record"))
        return;

    // Layouts left in the scene by the editor go before anything reads them.
    const std::vector<eng::SceneObject*> roots = eng::World::current().activeScene().rootObjects();
    // The loop walks its own copy of the root list, since destroying a root at once changes the
    // scene's list. Only components on the roots themselves are looked at.
    for (eng::SceneObject* root : roots)
        if (auto* layout = root->getComponent<LevelLayout>(); layout && !layout->isRuntime)
            eng::destroyImmediate(root);

    // Only this local value is corrected; the saved level keeps its number.
    int level = curLevel();
    if (level < 1) {
        // The level switcher can ask for level 0; it plays as level 1.
        eng::log::warning("level %d has no layout; level 1 is built instead", level);
        level = 1;
    }

    const int n = int(levelsTemplates.size());
    int i = level - 1;
    // Layouts repeat in order after the last one: with 10 layouts, level 12 has i = 11, which
    // wraps to 1, the second layout, and curOriginalLevelIdx becomes 2.
    if (i >= n) i %= n;
    LevelLayout* layoutTemplate = levelsTemplates[size_t(i)].get();
    if (!ENG_CHECK(layoutTemplate,
                   "GameSettings.levelsTemplates holds a missing layout: fix the template reference"))
        return;
    eng::SceneObject* layout = eng::cloneDetached(layoutTemplate->object());
    // Must be set before the clone is activated, because a layout without the mark switches itself
    // off when it becomes active.
    layout->getComponent<LevelLayout>()->isRuntime = true;
    layout->setActive(true);
    eng::World::current().attach(layout);
    curOriginalLevelIdx = i + 1;

    // The level data record.
    const int m = int(levelsConfig->levelsData.size());
    int a = level - 1;
    std::vector<int> used = lastUsedLevelsDatas();
    auto randomRecord = [m] { return eng::random().range(0, m); };
    // While the table lasts, the level number picks the record directly, and the index is noted
    // only after a level change, so replays do not fill the history with duplicates.
    if (a < m) {
        if (wasLevelChange()) used.push_back(a);
    } else if (wasLevelChange()) {
        std::vector<int> fresh;
        // Past the end of the table, a new level draws from the records missing in the recent
        // list: with 5 records and {1, 2, 3} used, 0 and 4 remain. A table of three or fewer can
        // leave none, and then any record may come.
        for (int k = 0; k < m; ++k)
            if (std::find(used.begin(), used.end(), k) == used.end()) fresh.push_back(k);
        a = fresh.empty() ? randomRecord() : ArrayTools::getRandomItem(fresh);
        used.push_back(a);
    } else if (used.empty()) {
        // No level change and no history: the draw is noted, so the next set-up of this level
        // finds it again.
        a = randomRecord();
        used.push_back(a);
    } else {
        // The same level set up again, after a restart for example, keeps the record it had.
        a = used.back();
        if (a < 0 || a >= m) {
            // A record index saved under a longer table: choose afresh.
            a = randomRecord();
            used.push_back(a);
        }
    }
    // Keeps the newest three, so {4, 1, 3, 0} becomes {1, 3, 0}. The last entry must survive, as a
    // replay reads it back.
    if (used.size() > 3) used.erase(used.begin(), used.end() - 3);
    setLastUsedLevelsDatas(std::move(used));
    curLevelData = levelsConfig->levelsData[size_t(a)];
}

// Each limit applies to the field named just before it, so a new field must not be slipped in
// between the two. curOriginalLevelIdx and curLevelData are left out because initLevel() computes
// them.
void GameSettings::reflect(eng::ComponentReflector& r) {
    r.field("CLEAR_SAVES", &GameSettings::CLEAR_SAVES)
        .field("baseCuttedWoodObject", &GameSettings::baseCuttedWoodObject)
        .field("baseWoodOnBackObject", &GameSettings::baseWoodOnBackObject)
        .field("numWoodsStacksOnHeroBack", &GameSettings::numWoodsStacksOnHeroBack)
        .range(0, 100)
        .field("numWoodsInColOnHeroBack", &GameSettings::numWoodsInColOnHeroBack)
        .range(0, 100)
        .field("woodOnBackGap", &GameSettings::woodOnBackGap)
        .field("heroAvatarsTemplates", &GameSettings::heroAvatarsTemplates)
        .field("enemiesAvatarsTemplates", &GameSettings::enemiesAvatarsTemplates)
        .field("giantHats", &GameSettings::giantHats)
        .field("MAX_FS_DIAMONDS_MULTIPLIER", &GameSettings::MAX_FS_DIAMONDS_MULTIPLIER)
        .range(0, 1000)
        .field("scorePerEnemyHit", &GameSettings::scorePerEnemyHit)
        .range(0, 1000000)
        .field("WIN_FS_SCORES", &GameSettings::WIN_FS_SCORES)
        .field("MIN_GIFT_WINDOW_LEVEL", &GameSettings::MIN_GIFT_WINDOW_LEVEL)
        .field("GIFT_WINDOW_EVERY_LEVELS", &GameSettings::GIFT_WINDOW_EVERY_LEVELS)
        .atLeast(0)
        .field("LEVELS_NUM_DIAMONDS", &GameSettings::LEVELS_NUM_DIAMONDS)
        .field("SEC_REVIVE_TIMEOUT", &GameSettings::SEC_REVIVE_TIMEOUT)
        .atLeast(0)
        .field("DELAY_SEC_SHOW_NO_THANKS_BTN", &GameSettings::DELAY_SEC_SHOW_NO_THANKS_BTN)
        .atLeast(0)
        .field("useThrowYFromChar", &GameSettings::useThrowYFromChar)
        .field("useMultiThrowObjects", &GameSettings::useMultiThrowObjects)
        .field("startBiggerSize", &GameSettings::startBiggerSize)
        .range(0, 100)
        .field("playerThrowsOnMouseUp", &GameSettings::playerThrowsOnMouseUp)
        .field("useCharacterColliderAsCatchCollider", &GameSettings::useCharacterColliderAsCatchCollider)
        .field("addonEnemyKillHitImpulseMul", &GameSettings::addonEnemyKillHitImpulseMul)
        .field("throwObjMassMulOnThrow", &GameSettings::throwObjMassMulOnThrow)
        .above(0)
        .field("throwObjMassRestoreTime", &GameSettings::throwObjMassRestoreTime)
        .atLeast(0)
        .field("ragdollThrowPowerMul", &GameSettings::ragdollThrowPowerMul)
        .atLeast(0)
        .field("maxTimeThrowObjFlying", &GameSettings::maxTimeThrowObjFlying)
        .atLeast(0)
        .field("dontChangeLevelOnWin", &GameSettings::dontChangeLevelOnWin)
        .field("useFocusOnThreat", &GameSettings::useFocusOnThreat)
        .field("maxThreatDistToFocus", &GameSettings::maxThreatDistToFocus)
        .atLeast(0)
        .field("minThreatAngDifFromLookToFocus", &GameSettings::minThreatAngDifFromLookToFocus)
        .range(0, 180)
        .field("heroRadToDetectThreat", &GameSettings::heroRadToDetectThreat)
        .atLeast(0)
        .field("rollMoveSpeed", &GameSettings::rollMoveSpeed)
        .atLeast(0)
        .field("minSwipePhysSize_cm", &GameSettings::minSwipePhysSize_cm)
        .atLeast(0)
        .field("timeToDetectSwipe", &GameSettings::timeToDetectSwipe)
        .atLeast(0)
        .field("levelsConfig", &GameSettings::levelsConfig)
        .field("giantCriticalHitProbabilityPerc", &GameSettings::giantCriticalHitProbabilityPerc)
        .range(0, 100)
        .field("giantCriticalHitDamageMultiplier", &GameSettings::giantCriticalHitDamageMultiplier)
        .atLeast(0)
        .field("fatalityEveryLevel", &GameSettings::fatalityEveryLevel)
        .atLeast(1)
        .field("levelsTemplates", &GameSettings::levelsTemplates)
        .nonEmpty()
        .field("botsHeroTargetRadius", &GameSettings::botsHeroTargetRadius)
        .field("botIdleTime", &GameSettings::botIdleTime)
        .field("botRunTime", &GameSettings::botRunTime);
}

} // namespace tb
