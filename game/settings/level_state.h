#pragma once
// What the layers below the level controller know of the running level, and the calls they make
// up into it. The controller (GameController) is a LevelState and fills LevelLinks when it comes
// to life; fighters, power-ups and screens read the record and call the links, so none of them
// includes the controller. An empty entry, or no live record, means there is no level running, and
// the caller behaves as it would without one. Links and seams: docs/seams.md.
#include "engine/math/vec.h"
#include <functional>

namespace eng {
class SceneObject;
}

namespace tb {

// What the controllers of one run of the app share, reset as a whole with the run.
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
    static inline LevelRunState run;

    int curWave = 0;
    int numWaves = 0; // the layout's waves, 0 when it has none
    bool gameStarted = false;
    bool gameFinished = false;
    bool isFatalityDialog = false;
};

struct LevelLinks {
    // The live controller's record, or null between levels.
    static inline std::function<LevelState*()> level;

    // From the fighters: an opponent was hit, a giant was hit at `position`, the hero grew.
    static inline std::function<void()> addEnemyHit;
    static inline std::function<void(eng::Vec3 position)> onGiantHit;
    static inline std::function<void()> activateGrowEffect;
    // A fresh copy of the level's throw effect (inactive, like its template), or null.
    static inline std::function<eng::SceneObject*()> newThrowEffect;
    // A giant with a finisher is down: the fatality offer opens.
    static inline std::function<void()> startFatalityDialog;

    // From the screens: an outcome screen closed, the gift window closed, a restart (in the level
    // or from its end), the revive offer taken or refused, the shop's selection changed, the
    // tutorial ended, the play button, a skipped level, the bigger-start offer, the fatality offer
    // taken or refused.
    static inline std::function<void()> onFSClose;
    static inline std::function<void()> onGiftWindowClosed;
    static inline std::function<void(bool isIngameRestart)> restart;
    static inline std::function<void()> revive;
    static inline std::function<void()> cancelRevive;
    static inline std::function<void()> updateShopItems;
    static inline std::function<void()> onTutorEnd;
    static inline std::function<void()> onPlayClick;
    static inline std::function<void()> skipLevel;
    static inline std::function<void()> startBigger;
    static inline std::function<void()> onFatalityAccept;
    static inline std::function<void()> onFatalityCancel;
    // The share of the level done, 0..1 (the progress bar).
    static inline std::function<float()> levelCompleteCoef;

    // From the settings: the diamond count changed (the heads-up display shows it).
    static inline std::function<void()> diamondsChanged;

    static LevelState* current() { return level ? level() : nullptr; }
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

    // Forgets every entry (tests, engine restarts).
    static void reset() {
        level = nullptr;
        addEnemyHit = nullptr;
        onGiantHit = nullptr;
        activateGrowEffect = nullptr;
        newThrowEffect = nullptr;
        startFatalityDialog = nullptr;
        onFSClose = nullptr;
        onGiftWindowClosed = nullptr;
        restart = nullptr;
        revive = nullptr;
        cancelRevive = nullptr;
        updateShopItems = nullptr;
        onTutorEnd = nullptr;
        onPlayClick = nullptr;
        skipLevel = nullptr;
        startBigger = nullptr;
        onFatalityAccept = nullptr;
        onFatalityCancel = nullptr;
        levelCompleteCoef = nullptr;
        diamondsChanged = nullptr;
    }
};

} // namespace tb
