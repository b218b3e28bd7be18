#pragma once
// The heads-up display of a level: level number, diamond counter, in-game restart button, play
// button and the after-restart menu shown before the level starts. A component on the level
// scene's interface canvas; every scene load makes a fresh one, reachable as current().
// The menu's skip and start-bigger buttons pay out through rewarded adverts; the shop button
// stays hidden while the scene has no shop.
#include "engine/core/schema_fwd.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <utility>
#include <vector>

namespace eng {
class Button;
class Text;
} // namespace eng

namespace tb {

class ButtonStated;
class GiantLifesProgress;
class Joystick;

class UIManager : public eng::Component {
public:
    static UIManager* current() { return s_current->get(); }
    // True until the first display of the launch is destroyed.
    static bool& isFirstRun() { return *s_isFirstRun; }

    eng::Ref<eng::SceneObject> playBtn;
    eng::Ref<eng::SceneObject> afterRestartMenu;
    eng::Ref<eng::Button> skipLevelBtn;
    eng::Ref<eng::Button> startBiggerBtn;
    eng::Ref<ButtonStated> startBiggerBtnStated;
    eng::Ref<eng::SceneObject> afterRestartMenuShopBtn;
    eng::Ref<eng::SceneObject> afterRestartMenuShopBtnIndicator;
    eng::Ref<eng::Text> diamondsTF;
    eng::Ref<eng::Button> ingameRestartBtn;
    eng::Ref<eng::SceneObject> giantUI;
    eng::Ref<GiantLifesProgress> giantLifesProgress; // below "GiantUI"
    eng::Ref<eng::SceneObject> throwFadeEffectObj;
    eng::Ref<eng::Text> levelTF;
    eng::Ref<Joystick> joystick; // below the display

    bool afterRestartMenuActive = false;
    bool needShowIngameRestartBtn = false;
    bool nextFramePlayClick = false;

    void updateDiamonds();
    // A short pulse of the diamond text (diamonds flying in).
    static void AnimateAddDiamonds();
    void animateAddDiamonds();
    // Where flying diamonds land: the world position of the diamond text's first child.
    eng::Vec3 getDiamandsTfPos() const;
    // The lives bar moves, animated, to `perc` percent of the giant's lives.
    void setGiantLifesPerc(float perc);
    void onShopUpdate();
    void onGameFinished(bool isWin);
    void onRevive();
    void showAfterRestartMenu();
    void hideAfterRestartMenu(bool ignoreMouseHitCheck);
    bool hitsStartBlockUI() const;
    void onIngameRestartClick();
    void shopBtnClick();
    void skipLevelClick();
    void startBiggerClick();
    static bool HasPlayBtn();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    // The lives bar full at once, shown in giant mode and sized for the level's giants.
    void initGiantLifesProgress();
    // A menu child's own scale, which its pop-in grows to and its pop-out restores.
    eng::Vec3 menuChildScale(const eng::SceneObject* child) const;
    // Whether the scene has a shop for the shop button to open.
    static bool hasShop();
    void openShop();

    static inline PerRun<eng::Ref<UIManager>> s_current;
    bool m_playClickMarkedThisFrame = false;
    std::vector<std::pair<eng::Ref<eng::SceneObject>, eng::Vec3>> m_menuScales;
    static inline PerRun<bool> s_isFirstRun{true};
};

} // namespace tb
