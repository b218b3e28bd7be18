#include "game/ui/ui_manager.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/fade_effect_scene_load.h"
#include "game/core/interface_rect_helper.h"
#include "game/core/platform.h"
#include "game/core/scene_object_helper.h"
#include "game/level/game_controller.h"
#include "game/level/game_settings.h"
#include <string>

namespace tb {

ENG_COMPONENT(UIManager, 0);

namespace {
template <class T> T* componentOf(eng::SceneObject* o) { return o ? o->getComponent<T>() : nullptr; }
} // namespace

void UIManager::awake() {
    s_current.reset(this);
    eng::SceneObject* self = object();

    // The play button belongs to the first level screen of a launch only.
    if (eng::SceneObject* play = SceneObjectHelper::getChildByName(self, "PlayBtn");
        play && play->activeSelf()) {
        playBtn.reset(play);
        play->setActive(isFirstRun);
    }

    afterRestartMenu.reset(SceneObjectHelper::findInChildren(self, "AfterRestartMenu"));
    ENG_ASSERT(afterRestartMenu,
               "the heads-up display needs an \"AfterRestartMenu\" below it: add it to the canvas");
    afterRestartMenu->setActive(false);
    eng::SceneObject* menu = afterRestartMenu.get();
    skipLevelBtn.reset(componentOf<eng::Button>(SceneObjectHelper::findInChildren(menu, "SkipLevelBtn")));
    startBiggerBtn.reset(componentOf<eng::Button>(SceneObjectHelper::findInChildren(menu, "StartBiggerBtn")));
    afterRestartMenuShopBtn.reset(SceneObjectHelper::findInChildren(menu, "ShopBtn"));
    afterRestartMenuShopBtnIndicator.reset(
        SceneObjectHelper::getChildByName(afterRestartMenuShopBtn.get(), "Indicator"));
    // Seam (heads-up display): the shop indicator's visibility and pulse, and the shop, skip and
    // start-bigger clicks (shopBtnClick, skipLevelClick, startBiggerClick).

    showAfterRestartMenu();

    diamondsTF.reset(componentOf<eng::Text>(SceneObjectHelper::findInChildren(self, "DiamondsTF")));
    updateDiamonds();
}

void UIManager::start() {
    eng::SceneObject* self = object();

    ingameRestartBtn.reset(
        componentOf<eng::Button>(SceneObjectHelper::getChildByName(self, "IngameRestartBtn")));
    ENG_ASSERT(ingameRestartBtn,
               "the heads-up display needs an \"IngameRestartBtn\" button child: add it to the canvas");
    eng::Ref<UIManager> ref(this);
    ingameRestartBtn->onClick.addListener([ref] {
        if (UIManager* ui = ref.get()) ui->onIngameRestartClick();
    });
    if (FadeEffectSceneLoad::areWeFading) {
        ingameRestartBtn->object()->setActive(false);
        needShowIngameRestartBtn = true;
    }

    giantUI.reset(SceneObjectHelper::getChildByName(self, "GiantUI"));
    // Seam (giants): the life bar below "GiantUI" starts at 100 percent without animation and is
    // set up from the giant configuration of every active giant.
    if (giantUI) giantUI->setActive(GameController::isGiantMode);

    throwFadeEffectObj.reset(SceneObjectHelper::getChildByName(self, "ThrowFadeEffect"));
    if (throwFadeEffectObj) throwFadeEffectObj->setActive(false);

    levelTF.reset(componentOf<eng::Text>(SceneObjectHelper::getChildByName(self, "LevelTF")));
    if (levelTF) levelTF->setText("LEVEL " + std::to_string(GameSettings::curLevel()));
    // Seam (hero controls): find the joystick below the display.
}

void UIManager::update() {
    const eng::Input& in = eng::input();

    // A play click marked on an earlier frame reaches the controller now.
    if (nextFramePlayClick && !m_playClickMarkedThisFrame) {
        nextFramePlayClick = false;
        if (GameController* gc = GameController::current()) gc->onPlayClick();
    }
    m_playClickMarkedThisFrame = false;
    if (playBtn && playBtn->activeInHierarchy() && in.pointerDown()) {
        playBtn->setActive(false);
        nextFramePlayClick = true;
        m_playClickMarkedThisFrame = true;
    }

    if (needShowIngameRestartBtn && !FadeEffectSceneLoad::areWeFading && ingameRestartBtn) {
        needShowIngameRestartBtn = false;
        ingameRestartBtn->object()->setActive(true);
    }

    // Seam (shop screen): nothing is hidden while the shop is open.
    GameController* gc = GameController::current();
    if (gc && gc->gameStarted && in.pointerHeld()) hideAfterRestartMenu(false);

    // Seam (heads-up display): the stated start-bigger button's disabled look without an advert.
}

void UIManager::updateDiamonds() {
    if (diamondsTF) diamondsTF->setText(std::to_string(GameSettings::numDiamonds()));
}

void UIManager::onShopUpdate() {
    // Seam (shop catalogue): the indicator shows when there are enough diamonds for an item and
    // the shop still has items to unlock.
}

void UIManager::onGameFinished(bool) {
    if (ingameRestartBtn) ingameRestartBtn->object()->setActive(false);
    needShowIngameRestartBtn = false;
    // Seam (hero controls): hide the joystick.
    eng::Ref<eng::SceneObject> giant = giantUI;
    platform::delayedCall(0.5f, [giant] {
        if (giant) giant->setActive(false);
    });
}

void UIManager::onRevive() {
    if (giantUI) giantUI->setActive(GameController::isGiantMode);
    if (ingameRestartBtn) ingameRestartBtn->object()->setActive(true);
    // Seam (hero controls): show the joystick.
}

void UIManager::showAfterRestartMenu() {
    if (afterRestartMenuActive) return;
    afterRestartMenuActive = true;
    if (!afterRestartMenu) return;
    afterRestartMenu->setActive(true);
    for (eng::Transform* child : afterRestartMenu->transform().children()) {
        eng::SceneObject* c = child->object();
        if (auto* b = c->getComponent<eng::Button>()) b->interactable = true;
        c->setActive(true);
        // Seam (tweens): grow from 0.01 in x and y to its own scale over 0.3 s, ease out back,
        // after child index x 0.04 s.
    }
    // Seam (adverts): with the ad service active and no rewarded advert ready, the skip button hides.
}

void UIManager::hideAfterRestartMenu(bool ignoreMouseHitCheck) {
    if (!afterRestartMenu || !afterRestartMenuActive) return;
    if (!ignoreMouseHitCheck && hitsStartBlockUI()) return;
    afterRestartMenuActive = false;
    for (eng::Transform* child : afterRestartMenu->transform().children()) {
        eng::SceneObject* c = child->object();
        if (auto* b = c->getComponent<eng::Button>()) b->interactable = false;
        // Seam (tweens): shrink to 0.01 over 0.2 s, ease in back, after child index x 0.04 s,
        // then switch off and restore the scale.
        c->setActive(false);
    }
}

bool UIManager::hitsStartBlockUI() const {
    if (!afterRestartMenu) return false;
    for (eng::Transform* child : afterRestartMenu->transform().children()) {
        eng::SceneObject* c = child->object();
        if (!c->activeInHierarchy()) continue;
        // Seam (interface widgets): a stated button tests the rectangle of its normal-state element.
        auto* button = c->getComponent<eng::Button>();
        auto* rect = c->getComponent<eng::RectTransform>();
        if (button && button->interactable && rect && InterfaceRectHelper::hitsMouse(rect)) return true;
    }
    return false;
}

void UIManager::onIngameRestartClick() {
    if (ingameRestartBtn) ingameRestartBtn->object()->setActive(false);
    if (GameController* gc = GameController::current()) gc->restart(true);
}

bool UIManager::HasPlayBtn() {
    UIManager* ui = current();
    return ui && ui->playBtn && ui->playBtn->activeInHierarchy();
}

void UIManager::onDestroy() {
    isFirstRun = false;
    if (s_current.get() == this) s_current.reset();
}

void UIManager::resetClassState() {
    s_current.reset();
    isFirstRun = true;
}

} // namespace tb
