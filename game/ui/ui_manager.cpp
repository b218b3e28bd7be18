#include "game/ui/ui_manager.h"
#include "engine/content/reflection.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/characters/character.h"
#include "game/characters/character_links.h"
#include "game/characters/hero_links.h"
#include "game/characters/joystick.h"
#include "game/core/fade_effect_scene_load.h"
#include "game/core/interface_rect_helper.h"
#include "game/core/platform.h"
#include "game/core/scene_object_helper.h"
#include "game/opponents/giant_lifes_progress.h"
#include "game/services/api_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/ui/button_stated.h"
#include "game/ui/click_animation.h"
#include "game/ui/shop.h"
#include <string>

namespace tb {

ENG_COMPONENT(UIManager, 0);

namespace {
// Turns a null object into a null component, so the result of a failed lookup can be passed
// straight in.
template <class T> T* componentOf(eng::SceneObject* o) { return o ? o->getComponent<T>() : nullptr; }

// A click of `button` that reaches `fn` on the live display only.
void onClick(eng::Button* button, UIManager* ui, void (UIManager::*fn)()) {
    // A missing button simply gets no listener, which lets awake() pass its lookups unchecked.
    if (!button) return;
    eng::Ref<UIManager> ref(ui);
    button->onClick.addListener([ref, fn] {
        if (UIManager* u = ref.get()) (u->*fn)();
    });
}

bool isAnimating(const eng::SceneObject* o) { return eng::tweens().isTweening(o); }
} // namespace

void UIManager::awake() {
    s_current->reset(this);
    // What the settings and the fighters show on the heads-up display.
    LevelLinks::get().diamondsChanged = [] {
        if (UIManager* ui = current()) ui->updateDiamonds();
    };
    CharacterLinks::get().setGiantLifesPerc = [](float perc) {
        if (UIManager* ui = current()) ui->setGiantLifesPerc(perc);
    };
    eng::SceneObject* self = object();

    // The play button belongs to the first level screen of a launch only.
    if (eng::SceneObject* play = SceneObjectHelper::getChildByName(self, "PlayBtn");
        play && play->activeSelf()) {
        playBtn.reset(play);
        play->setActive(isFirstRun());
    }

    afterRestartMenu.reset(SceneObjectHelper::findInChildren(self, "AfterRestartMenu"));
    // Expected content; without it the display still runs, with no menu to show or hide.
    if (afterRestartMenu)
        afterRestartMenu->setActive(false);
    else
        eng::log::error("heads-up display '%s': no \"AfterRestartMenu\" below it", self->name.c_str());
    eng::SceneObject* menu = afterRestartMenu.get();
    skipLevelBtn.reset(componentOf<eng::Button>(SceneObjectHelper::findInChildren(menu, "SkipLevelBtn")));
    eng::SceneObject* bigger = SceneObjectHelper::findInChildren(menu, "StartBiggerBtn");
    startBiggerBtn.reset(componentOf<eng::Button>(bigger));
    startBiggerBtnStated.reset(componentOf<ButtonStated>(bigger));
    afterRestartMenuShopBtn.reset(SceneObjectHelper::findInChildren(menu, "ShopBtn"));
    afterRestartMenuShopBtnIndicator.reset(
        SceneObjectHelper::getChildByName(afterRestartMenuShopBtn.get(), "Indicator"));
    if (eng::SceneObject* indicator = afterRestartMenuShopBtnIndicator.get(); indicator && hasShop()) {
        onShopUpdate();
        // A pause, then a swell to 1.2 times and back, forever.
        eng::Transform& t = indicator->transform();
        eng::tweens()
            .sequence()
            .appendInterval(1)
            .append(eng::tweens().scale(t, t.localScale() * 1.2f, 0.5f).setEase(eng::Ease::InOutQuad))
            .setLoops(-1, eng::LoopType::Yoyo)
            .setTarget(indicator)
            .setUpdate(eng::TweenUpdate::Real);
    }
    onClick(componentOf<eng::Button>(afterRestartMenuShopBtn.get()), this, &UIManager::shopBtnClick);
    onClick(skipLevelBtn.get(), this, &UIManager::skipLevelClick);
    onClick(startBiggerBtn.get(), this, &UIManager::startBiggerClick);

    showAfterRestartMenu();

    diamondsTF.reset(componentOf<eng::Text>(SceneObjectHelper::findInChildren(self, "DiamondsTF")));
    updateDiamonds();
}

void UIManager::start() {
    eng::SceneObject* self = object();

    ingameRestartBtn.reset(
        componentOf<eng::Button>(SceneObjectHelper::getChildByName(self, "IngameRestartBtn")));
    if (ingameRestartBtn)
        onClick(ingameRestartBtn.get(), this, &UIManager::onIngameRestartClick);
    else
        eng::log::error("heads-up display '%s': no \"IngameRestartBtn\" button child", self->name.c_str());
    if (ingameRestartBtn && FadeEffectSceneLoad::areWeFading()) {
        ingameRestartBtn->object()->setActive(false);
        needShowIngameRestartBtn = true;
    }

    giantUI.reset(SceneObjectHelper::getChildByName(self, "GiantUI"));
    initGiantLifesProgress();

    throwFadeEffectObj.reset(SceneObjectHelper::getChildByName(self, "ThrowFadeEffect"));
    if (throwFadeEffectObj) throwFadeEffectObj->setActive(false);
    HeroLinks::get().throwFadeEffectObject = [] {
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
        LevelLinks::call(LevelLinks::get().onPlayClick);
    }
    m_playClickMarkedThisFrame = false;
    if (playBtn && playBtn->activeInHierarchy() && in.pointerDown()) {
        playBtn->setActive(false);
        nextFramePlayClick = true;
        m_playClickMarkedThisFrame = true;
    }

    if (needShowIngameRestartBtn && !FadeEffectSceneLoad::areWeFading() && ingameRestartBtn) {
        needShowIngameRestartBtn = false;
        ingameRestartBtn->object()->setActive(true);
    }

    // Nothing is hidden while the shop is open.
    if (LevelLinks::started() && !Shop::IsActive() && in.pointerHeld()) hideAfterRestartMenu(false);

    if (ButtonStated* b = startBiggerBtnStated.get(); b && b->object()->activeInHierarchy())
        b->setDisabled(!APIManager::IsRewardedAdReady());
}

void UIManager::initGiantLifesProgress() {
    eng::SceneObject* display = giantUI.get();
    giantLifesProgress.reset(display ? display->getComponentInChildren<GiantLifesProgress>(true) : nullptr);
    if (GiantLifesProgress* bar = giantLifesProgress.get()) bar->setPerc(100, true);
    if (!display) return;
    display->setActive(LevelState::run().isGiantMode);
    if (!LevelState::run().isGiantMode || !giantLifesProgress) return;
    // The last giant found sets the bar's layout.
    for (const eng::Ref<Character>& c : Character::allCharacters())
        if (c && c->isGiant && c->object()->activeInHierarchy()) giantLifesProgress->init(c->giantConfig);
}

void UIManager::setGiantLifesPerc(float perc) {
    if (GiantLifesProgress* bar = giantLifesProgress.get()) bar->setPerc(perc, false);
}

void UIManager::updateDiamonds() {
    if (diamondsTF) diamondsTF->setText(std::to_string(GameSettings::numDiamonds()));
}

void UIManager::AnimateAddDiamonds() {
    if (UIManager* ui = current()) ui->animateAddDiamonds();
}

void UIManager::animateAddDiamonds() {
    eng::audio().play("diamond_land");
    // Ends a pulse that is still running at its resting scale before that scale is read below.
    // Otherwise quick pickups would take an enlarged size as the resting one and the text would
    // creep up: 1.04 * 1.04 = 1.0816 after two.
    eng::tweens().complete("DiamondsAddAnim");
    if (!diamondsTF) return;
    eng::Transform& t = diamondsTF->transform();
    const eng::Vec3 rest = t.localScale();
    t.setLocalScale(rest * 1.04f);
    eng::tweens()
        .scale(t, rest, 0.15f)
        .setEase(eng::Ease::InQuad)
        .setId("DiamondsAddAnim")
        .setUpdate(eng::TweenUpdate::Real);
}

eng::Vec3 UIManager::getDiamandsTfPos() const {
    // Without the text, or without a child below it, the answer is the zero vector.
    if (!diamondsTF || diamondsTF->transform().children().empty()) return eng::Vec3();
    return diamondsTF->transform().children().front()->position();
}

bool UIManager::hasShop() { return Shop::current() != nullptr; }

void UIManager::openShop() {
    Shop::Open(true);
    // Put out on opening; onShopUpdate() decides whether it lights again.
    if (afterRestartMenuShopBtnIndicator) afterRestartMenuShopBtnIndicator->setActive(false);
}

void UIManager::shopBtnClick() {
    // A click while the button is still being animated is ignored, so one animation leads to one
    // opening.
    if (!afterRestartMenuShopBtn || isAnimating(afterRestartMenuShopBtn.get())) return;
    eng::Ref<UIManager> ref(this);
    playClickAnimation(afterRestartMenuShopBtn->transform(), [ref] {
        if (UIManager* ui = ref.get()) ui->openShop();
    });
}

void UIManager::startBiggerClick() {
    eng::Button* b = startBiggerBtn.get();
    if (!b || !APIManager::IsRewardedAdReady() || isAnimating(b->object())) return;
    eng::Ref<eng::Button> button(b);
    playClickAnimation(b->transform(), [button] {
        if (!button) return;
        button->interactable = false;
        const bool shown = APIManager::ShowRewardedAd(
            [button] {
                LevelLinks::call(LevelLinks::get().startBigger);
                if (button) button->object()->setActive(false);
            },
            [button] {
                if (button) button->interactable = true;
            },
            "start_bigger");
        if (!shown) button->interactable = true;
    });
}

void UIManager::skipLevelClick() {
    eng::Button* skip = skipLevelBtn.get();
    if (!skip) return;
    if (afterRestartMenu)
        for (eng::Transform* child : afterRestartMenu->transform().children())
            if (auto* b = child->object()->getComponent<eng::Button>()) b->interactable = false;
    skip->interactable = false;
    eng::Ref<eng::Button> button(skip);
    playClickAnimation(skip->transform(), [button] {
        if (!button) return;
        button->object()->setActive(false);
        // A failed advert leaves the menu as it is: disabled, without the skip button.
        APIManager::ShowRewardedAd([] { LevelLinks::call(LevelLinks::get().skipLevel); }, {}, "skip_level");
    });
}

void UIManager::onShopUpdate() {
    // Both shop conditions must hold for the indicator to light. Without a shop it is left as it
    // was.
    if (afterRestartMenuShopBtnIndicator && hasShop())
        afterRestartMenuShopBtnIndicator->setActive(Shop::areEnougthMoneyToGetItem() &&
                                                    Shop::HasUnlockedItems(true));
}

void UIManager::onGameFinished(bool) {
    if (ingameRestartBtn) ingameRestartBtn->object()->setActive(false);
    // Cancels a show that is still waiting for the fade; otherwise update() would bring the button
    // back after the level has ended.
    needShowIngameRestartBtn = false;
    if (Joystick* j = joystick.get()) {
        j->reset();
        j->object()->setActive(false);
    }
    // The delayed call holds the giant display itself, as this component may be destroyed within
    // the half second.
    eng::Ref<eng::SceneObject> giant = giantUI;
    platform::delayedCall(0.5f, [giant] {
        if (giant) giant->setActive(false);
    });
}

void UIManager::onRevive() {
    if (giantUI) giantUI->setActive(LevelState::run().isGiantMode);
    if (ingameRestartBtn) ingameRestartBtn->object()->setActive(true);
    if (Joystick* j = joystick.get()) j->object()->setActive(true);
}

eng::Vec3 UIManager::menuChildScale(const eng::SceneObject* child) const {
    for (const auto& [obj, scale] : m_menuScales)
        if (obj.get() == child) return scale;
    // A child added after the scales were recorded has no entry, so its present scale is taken as
    // its own.
    return child->transform().localScale();
}

void UIManager::showAfterRestartMenu() {
    if (afterRestartMenuActive) return;
    afterRestartMenuActive = true;
    if (!afterRestartMenu) return;
    afterRestartMenu->setActive(true);
    const auto& children = afterRestartMenu->transform().children();
    // Recorded once, before the children are shrunk below. A later show may find a child halfway
    // through a tween, at 0.4 for instance, and that must not become its own size.
    if (m_menuScales.empty())
        for (eng::Transform* child : children)
            m_menuScales.emplace_back(child->object(), child->localScale());
    for (size_t i = 0; i < children.size(); ++i) {
        eng::SceneObject* c = children[i]->object();
        if (auto* b = c->getComponent<eng::Button>()) b->interactable = true;
        // Every child is shown here first; the skip and shop buttons are hidden again below when
        // they cannot be used.
        c->setActive(true);
        const eng::Vec3 own = menuChildScale(c);
        // Stops a pop-out that is still running, whose completion would hide the child again.
        eng::tweens().kill(c);
        c->transform().setLocalScale(eng::Vec3(0.01f, 0.01f, own.z));
        // The children follow each other at 0.04 s: the one at index 3 starts after 0.12 s and
        // reaches full size at 0.42 s.
        eng::tweens()
            .scale(c->transform(), own, 0.3f)
            .setEase(eng::Ease::OutBack)
            .setDelay(float(i) * 0.04f)
            .setUpdate(eng::TweenUpdate::Real);
    }
    // Skipping needs a rewarded advert; without one ready the button goes.
    if (skipLevelBtn && APIManager::active() && !APIManager::IsRewardedAdReady())
        skipLevelBtn->object()->setActive(false);
    // Hidden, never dead: without a shop the button would open nothing.
    if (afterRestartMenuShopBtn && !hasShop()) afterRestartMenuShopBtn->setActive(false);
}

void UIManager::hideAfterRestartMenu(bool ignoreMouseHitCheck) {
    if (!afterRestartMenu || !afterRestartMenuActive) return;
    // A press on a live menu button leaves the menu up, so that the button can still receive its
    // click.
    if (!ignoreMouseHitCheck && hitsStartBlockUI()) return;
    // Cleared when the pop-out starts, not when it ends: update() calls this on each frame the
    // pointer is held and would otherwise restart the tweens, and a new show can step in at once.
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
                // Restored while hidden, so the child does not stay at 0.01 for whoever shows it
                // next.
                ref->transform().setLocalScale(own);
            });
    }
}

bool UIManager::hitsStartBlockUI() const {
    if (!afterRestartMenu) return false;
    for (eng::Transform* child : afterRestartMenu->transform().children()) {
        eng::SceneObject* c = child->object();
        // Hidden children, such as a used skip button, do not block the start.
        if (!c->activeInHierarchy()) continue;
        // A stated button counts with the rectangle of its normal look, disabled or not.
        if (auto* stated = c->getComponent<ButtonStated>()) {
            eng::SceneObject* normal = stated->normalState.get();
            if (normal && InterfaceRectHelper::hitsMouse(normal->getComponent<eng::RectTransform>()))
                return true;
            continue;
        }
        auto* button = c->getComponent<eng::Button>();
        auto* rect = c->getComponent<eng::RectTransform>();
        // Unlike a stated button, a plain one blocks only while it is interactable.
        if (button && button->interactable && rect && InterfaceRectHelper::hitsMouse(rect)) return true;
    }
    return false;
}

void UIManager::onIngameRestartClick() {
    if (ingameRestartBtn) ingameRestartBtn->object()->setActive(false);
    if (LevelLinks::get().restart) LevelLinks::get().restart(true);
}

bool UIManager::HasPlayBtn() {
    UIManager* ui = current();
    // False from the moment of the press, since update() hides the button before the controller
    // hears of the click.
    return ui && ui->playBtn && ui->playBtn->activeInHierarchy();
}

void UIManager::onDestroy() {
    isFirstRun() = false;
    if (s_current->get() == this) s_current->reset();
}

} // namespace tb
