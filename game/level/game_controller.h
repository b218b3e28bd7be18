#pragma once
// Runs one level: reads the layout the settings object built, derives the play modes, waits for
// the first tap, checks every frame whether the hero or every opponent is down, spawns waves and
// hands the outcome to the screens and the advert service. Every load of the level scene makes a
// fresh controller; its destruction kills every running tween.
#include "engine/core/schema_fwd.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include "game/level/level_object.h"
#include "game/settings/level_state.h"
#include <functional>
#include <string>
#include <vector>

namespace tb {

class GameController : public eng::Component, public LevelState {
public:
    static constexpr int kExecutionOrder = -500;

    static GameController* current() { return s_current->get(); }

    bool isWin = false;
    int numEnemyHits = 0;
    eng::Ref<LevelObject> levelObject;
    int levelNumEnemies = 0;
    float levelStartTime = 0;
    bool wavesInited = false;
    eng::Ref<eng::SceneObject> throwEffectBase;
    eng::Ref<eng::SceneObject> startBiggerEffect;
    eng::Ref<eng::SceneObject> giantHitEffect;
    int initedHeroAvatarIdx = -1;
    int initedEnemiesAvatarIdx = -1;
    bool isSceneChanging = false;
    bool needInterstitalOnFadeIn = false;

    void startGame();
    void checkWinLose();
    void onWin();
    void onFail();
    void continueOnWin(float delay);
    void continueOnFail(float delay);
    void onRateUsWindowClose() { continueOnWin(0.8f); }
    void onGiftWindowClosed();
    void onFSClose();
    void restart(bool isIngameRestart);
    void skipLevel();
    void revive();
    void onCancelRevive();
    void startFatalityDialog();
    void onFatalityAccept();
    void onFatalityCancel();
    void onGiantHit(eng::Vec3 position);
    void startBigger();
    void activateGrowEffect();
    // A fresh copy of the throw effect (inactive, like its template), or null.
    eng::SceneObject* getNewThrowEffect();
    void updateShopItems();
    // The selected shop item names put on the fighters (the second half of updateShopItems).
    void applySelectedItems(const std::vector<std::string>& names);
    float getLevelCompleteCoef() const { return 0.5f; }
    void onTutorEnd() {}
    void onPlayClick() {}
    // Asks for an interstitial at "ad_on_replay"; true when one was shown. Without an active
    // advert service the end callback runs at once.
    bool showInterstitial(std::function<void()> endCallback);
    // Reports a loss without revive (progression fail and "level_finish" "lose").
    void trackLevelFail();
    // The level descriptors of the analytics reports: "LEVEL12", "level_3" and 0..100.
    std::string getLevelStr() const;
    std::string getLevelEventName() const;
    int getLevelProgress() const;

    // Class-wide wrappers: each forwards to the live controller, if any.
    static void StartGame();
    static void Revive();
    static void OnCancelRevive();
    static void OnGiantHit(eng::Vec3 position);
    static void StartBigger();
    static void ActivateGrowEffect();
    static void AddEnemyHit();

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void setupWaves();
    void spawnWave(int wave);
    eng::Vec3 spawnPoint() const;
    void endFatalityDialog();
    static void fillLevelLinks();

    static inline PerRun<eng::Ref<GameController>> s_current;
};

} // namespace tb
