#include "game/ui/ui_manager.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/characters/hero_links.h"
#include "game/characters/joystick.h"
#include "game/core/fade_effect_scene_load.h"
#include "game/core/interface_rect_helper.h"
#include "game/core/platform.h"
#include "game/core/scene_object_helper.h"
#include "game/level/game_controller.h"
#include "game/level/game_settings.h"
#include "game/services/api_manager.h"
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
    // Expected content; without it the display still runs, with no menu to show or hide.
    if (afterRestartMenu)
        afterRestartMenu->setActive(false);
    else
        eng::log::error("heads-up display '%s': no \"AfterRestartMenu\" below it", self->name.c_str());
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
    if (ingameRestartBtn) {
        eng::Ref<UIManager> ref(this);
        ingameRestartBtn->onClick.addListener([ref] {
            if (UIManager* ui = ref.get()) ui->onIngameRestartClick();
        });
    } else {
        eng::log::error("heads-up display '%s': no \"IngameRestartBtn\" button child", self->name.c_str());
    }
    if (ingameRestartBtn && FadeEffectSceneLoad::areWeFading) {
        ingameRestartBtn->object()->setActive(false);
        needShowIngameRestartBtn = true;
    }

    giantUI.reset(SceneObjectHelper::getChildByName(self, "GiantUI"));
    // Seam (giants): the life bar below "GiantUI" starts at 100 percent without animation and is
    // set up from the giant configuration of every active giant.
    if (giantUI) giantUI->setActive(GameController::run.isGiantMode);

    throwFadeEffectObj.reset(SceneObjectHelper::getChildByName(self, "ThrowFadeEffect"));
    if (throwFadeEffectObj) throwFadeEffectObj->setActive(false);
    HeroLinks::throwFadeEffectObject = [] {
        UIManager* ui = current();
        return ui ? ui->throwFadeEffectObj.get() : nullptr;
    };

    levelTF.reset(componentOf<eng::Text>(SceneObjectHelper::getChildByName(self, "LevelTF")));
    if (levelTF) levelTF->setText("LEVEL " + std::to_string(GameSettings::curLevel()));
    joystick.reset(self->getComponentInChildren<Joystick>(true));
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
    if (Joystick* j = joystick.get()) {
        j->reset();
        j->object()->setActive(false);
    }
    eng::Ref<eng::SceneObject> giant = giantUI;
    platform::delayedCall(0.5f, [giant] {
        if (giant) giant->setActive(false);
    });
}

void UIManager::onRevive() {
    if (giantUI) giantUI->setActive(GameController::run.isGiantMode);
    if (ingameRestartBtn) ingameRestartBtn->object()->setActive(true);
    if (Joystick* j = joystick.get()) j->object()->setActive(true);
}

eng::Vec3 UIManager::menuChildScale(const eng::SceneObject* child) const {
    for (const auto& [obj, scale] : m_menuScales)
        if (obj.get() == child) return scale;
    return child->transform().localScale();
}

void UIManager::showAfterRestartMenu() {
    if (afterRestartMenuActive) return;
    afterRestartMenuActive = true;
    if (!afterRestartMenu) return;
    afterRestartMenu->setActive(true);
    const auto& children = afterRestartMenu->transform().children();
    if (m_menuScales.empty())
        for (eng::Transform* child : children)
            m_menuScales.emplace_back(child->object(), child->localScale());
    for (size_t i = 0; i < children.size(); ++i) {
        eng::SceneObject* c = children[i]->object();
        if (auto* b = c->getComponent<eng::Button>()) b->interactable = true;
        c->setActive(true);
        const eng::Vec3 own = menuChildScale(c);
        eng::tweens().kill(c);
        c->transform().setLocalScale(eng::Vec3(0.01f, 0.01f, own.z));
        eng::tweens()
            .scale(c->transform(), own, 0.3f)
            .setEase(eng::Ease::OutBack)
            .setDelay(float(i) * 0.04f)
            .setUpdate(eng::TweenUpdate::Real);
    }
    // Skipping needs a rewarded advert; without one ready the button goes.
    if (skipLevelBtn && APIManager::active() && !APIManager::IsRewardedAdReady())
        skipLevelBtn->object()->setActive(false);
}

void UIManager::hideAfterRestartMenu(bool ignoreMouseHitCheck) {
    if (!afterRestartMenu || !afterRestartMenuActive) return;
    if (!ignoreMouseHitCheck && hitsStartBlockUI()) return;
    afterRestartMenuActive = false;
    const auto& children = afterRestartMenu->transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        eng::SceneObject* c = children[i]->object();
        if (auto* b = c->getComponent<eng::Button>()) b->interactable = false;
        const eng::Vec3 own = menuChildScale(c);
        eng::tweens().kill(c);
        eng::Ref<eng::SceneObject> ref(c);
        eng::tweens()
            .scale(c->transform(), eng::Vec3(0.01f, 0.01f, own.z), 0.2f)
            .setEase(eng::Ease::InBack)
            .setDelay(float(i) * 0.04f)
            .setUpdate(eng::TweenUpdate::Real)
            .onComplete([ref, own] {
                if (!ref) return;
                ref->setActive(false);
                ref->transform().setLocalScale(own);
            });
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
