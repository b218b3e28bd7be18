#pragma once
// What the layers below the level controller know of the running level, and the calls they make
// up into it. The controller (GameController) is a LevelState and fills LevelLinks when it comes
// to life; fighters, power-ups and screens read the record and call the links, so none of them
// includes the controller. An empty entry, or no live record, means there is no level running, and
// the caller behaves as it would without one. Links and seams: docs/seams.md.
#include "engine/math/vec.h"
#include "game/core/game_run.h"
#include <functional>

namespace eng {
class SceneObject;
}

namespace tb {

// What the controllers of one run of the app share; a member of the run (GameRun).
struct LevelRunState {
    // The level's play modes, recomputed by every controller at creation; read-only for the
    // rest of the game.
    bool isDuelMode = false;
    bool isAimMode = false;
    bool isAimAllAxis = false;
    bool isGiantMode = false;
    bool useRolls = false;
    float throwPowerMultiplier = 1;
    float throwPowerMultiplierEnemies = 1;
    // The last interstitial asked for through the controller was shown.
    bool wasInterstitial = false;
};

struct LevelState {
    static LevelRunState& run() { return *s_run; }

    int curWave = 0;
    int numWaves = 0; // the layout's waves, 0 when it has none
    bool gameStarted = false;
    bool gameFinished = false;
    bool isFatalityDialog = false;

private:
    static inline PerRun<LevelRunState> s_run;
};

struct LevelLinks {
    // This run's links (a member of GameRun: a new run starts with every entry empty).
    static LevelLinks& get() { return *s_links; }

    // The live controller's record, or null between levels.
    std::function<LevelState*()> level;

    // From the fighters: an opponent was hit, a giant was hit at `position`, the hero grew.
    std::function<void()> addEnemyHit;
    std::function<void(eng::Vec3 position)> onGiantHit;
    std::function<void()> activateGrowEffect;
    // A fresh copy of the level's throw effect (inactive, like its template), or null.
    std::function<eng::SceneObject*()> newThrowEffect;
    // A giant with a finisher is down: the fatality offer opens.
    std::function<void()> startFatalityDialog;

    // From the screens: an outcome screen closed, the gift window closed, a restart (in the level
    // or from its end), the revive offer taken or refused, the shop's selection changed, the
    // tutorial ended, the play button, a skipped level, the bigger-start offer, the fatality offer
    // taken or refused.
    std::function<void()> onFSClose;
    std::function<void()> onGiftWindowClosed;
    std::function<void(bool isIngameRestart)> restart;
    std::function<void()> revive;
    std::function<void()> cancelRevive;
    std::function<void()> updateShopItems;
    std::function<void()> onTutorEnd;
    std::function<void()> onPlayClick;
    std::function<void()> skipLevel;
    std::function<void()> startBigger;
    std::function<void()> onFatalityAccept;
    std::function<void()> onFatalityCancel;
    // The share of the level done, 0..1 (the progress bar).
    std::function<float()> levelCompleteCoef;

    // From the settings: the diamond count changed (the heads-up display shows it).
    std::function<void()> diamondsChanged;

    static LevelState* current() {
        const auto& level = get().level;
        return level ? level() : nullptr;
    }
    static bool started() {
        const LevelState* l = current();
        return l && l->gameStarted;
    }
    static bool finished() {
        const LevelState* l = current();
        return l && l->gameFinished;
    }
    static void call(const std::function<void()>& link) {
        if (link) link();
    }

private:
    static PerRun<LevelLinks> s_links;
};
inline PerRun<LevelLinks> LevelLinks::s_links;

} // namespace tb
