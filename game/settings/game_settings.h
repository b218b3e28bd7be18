#pragma once
// The game's tuning values and the player's saved progress, and the choice of the level layout.
//
// One component in the level scene. The first instance of a run survives every scene load and is
// the live settings object (`config`); the copies later loads create hand over their giant hats,
// trigger the level set-up and remove themselves. It starts up before every reader of `config`
// or of the layout (execution order).
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include "game/core/gs_min_max_float.h"
#include "game/settings/level_layout.h"
#include "game/settings/levels_config.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tb {

class GameSettings : public eng::Component {
public:
    static constexpr int kExecutionOrder = -1000;

    // Tuning values (authored in the level scene), in declaration order.
    bool CLEAR_SAVES = true;
    eng::Ref<eng::SceneObject> baseCuttedWoodObject;
    eng::Ref<eng::SceneObject> baseWoodOnBackObject;
    int numWoodsStacksOnHeroBack = 3;
    int numWoodsInColOnHeroBack = 7;
    float woodOnBackGap = 0;
    std::vector<eng::Ref<eng::SceneObject>> heroAvatarsTemplates;
    std::vector<eng::Ref<eng::SceneObject>> enemiesAvatarsTemplates;
    std::vector<eng::Ref<eng::SceneObject>> giantHats;
    int MAX_FS_DIAMONDS_MULTIPLIER = 2;
    int scorePerEnemyHit = 40;
    std::vector<int> WIN_FS_SCORES{300, 600, 1200};
    int MIN_GIFT_WINDOW_LEVEL = 4; // the gift window comes only above this level; negative: never
    int GIFT_WINDOW_EVERY_LEVELS = 4;
    GSMinMaxFloat LEVELS_NUM_DIAMONDS{15, 25};
    float SEC_REVIVE_TIMEOUT = 5;
    float DELAY_SEC_SHOW_NO_THANKS_BTN = 1;
    bool useThrowYFromChar = false;
    bool useMultiThrowObjects = false;
    int startBiggerSize = 3;
    bool playerThrowsOnMouseUp = false;
    bool useCharacterColliderAsCatchCollider = false;
    float addonEnemyKillHitImpulseMul = 1;
    float throwObjMassMulOnThrow = 1;
    float throwObjMassRestoreTime = 0.8f;
    float ragdollThrowPowerMul = 2;
    float maxTimeThrowObjFlying = 3;
    bool dontChangeLevelOnWin = false;
    bool useFocusOnThreat = false;
    float maxThreatDistToFocus = 150;
    float minThreatAngDifFromLookToFocus = 50;
    float heroRadToDetectThreat = 1.5f;
    float rollMoveSpeed = 6;
    float minSwipePhysSize_cm = 1.8f;
    float timeToDetectSwipe = 0.4f;
    std::shared_ptr<const LevelsConfig> levelsConfig;
    float giantCriticalHitProbabilityPerc = 0;
    float giantCriticalHitDamageMultiplier = 2;
    int fatalityEveryLevel = 5;
    std::vector<eng::Ref<LevelLayout>> levelsTemplates; // templates, in level order
    GSMinMaxFloat botsHeroTargetRadius{2, 5};
    GSMinMaxFloat botIdleTime{0, 0.7f};
    GSMinMaxFloat botRunTime{0.7f, 3};

    // Run-time state of the live settings object.
    int curOriginalLevelIdx = 0; // one-based index in levelsTemplates of the built layout
    LevelData curLevelData;

    // Class-wide state, one per run of the app.
    static bool& isFirstRun() { return *s_isFirstRun; }
    static bool& wasLevelChange() { return *s_wasLevelChange; }
    static constexpr float inchesToCentimeters = 2.54f;

    static bool active() { return instance() != nullptr; }
    static GameSettings* instance() { return s_instance->get(); }
    static GameSettings* config() { return s_instance->get(); }

    // Saved progress: loaded from the store on first read, written through (and saved) on change.
    static int curLevel();
    static void setCurLevel(int v);
    static int numDiamonds();
    static void setNumDiamonds(int v);
    static int elapsedSublevelLastGiftWindow();
    static void setElapsedSublevelLastGiftWindow(int v);
    static int curSessionIdx();
    static void setCurSessionIdx(int v);
    static int numLevelsStart();
    static void setNumLevelsStart(int v);
    static int curNumRevives();
    static void setCurNumRevives(int v);

    // The recently used level data indices ("LastUsedLevelsDatas"); the write does not save.
    const std::vector<int>& lastUsedLevelsDatas();
    void setLastUsedLevelsDatas(std::vector<int> list);

    static void addDiamonds(int num);
    static void removeDiamonds(int num);
    static void addLevelComplete();
    static void GotoLevel(int level);
    void gotoLevel(int level);

    static int CurOriginalLevelIdx();
    static const LevelData* CurLevelData();
    static int LevelsLoops();
    static bool IsFatalityLevel();
    static float screenPixelsPerCm();

    // Builds the current level's layout into the active scene and chooses its level data record.
    void initLevel();

    void awake() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);


private:
    static inline PerRun<eng::Ref<GameSettings>> s_instance;
    std::optional<std::vector<int>> m_lastUsedLevelsDatas;
    static inline PerRun<bool> s_isFirstRun{true};
    static inline PerRun<bool> s_wasLevelChange{false};
};

} // namespace tb
