// TEMPORARY link stubs until the interface engine lands; removed then.
#include "engine/loop/engine.h"
#include "engine/scene/world.h"
#include "game/core/fade_effect_scene_load.h"
#include "game/ui/ui_manager.h"
namespace tb {
ENG_COMPONENT(Fader, 0);
ENG_COMPONENT(UIManager, 0);
// Starts a fade on a new Fader: alpha rises to 1, `scene` loads, alpha falls to 0 and the object
// destroys itself. A call during a running fade is dropped with both callbacks.
void FadeEffectSceneLoad::Fade(const std::string& scene, eng::Color col, float multiplier,
                               std::function<void()> a, std::function<void()> b) {
    if (areWeFading) return;
    eng::SceneObject* obj = eng::SceneObject::createDetached("Fader");
    auto* fader = obj->addComponent<Fader>();
    fader->fadeScene = scene;
    fader->fadeDamp = multiplier;
    fader->fadeColor = col;
    fader->fadeInCallback = std::move(a);
    fader->endCallback = std::move(b);
    fader->start = true;
    areWeFading = true;
    // The fields are filled while the object is still detached. It must outlive the scene load,
    // because the second half of the fade runs after it.
    eng::World::current().attach(obj);
    eng::dontDestroyOnLoad(obj);
}
void Fader::awake() {
    lastTime = float(eng::time().time);
    m_sceneListener =
        eng::Engine::current().scenes.addSceneLoadedListener([this](eng::Scene&) { isFadeIn = true; });
}
void Fader::applyAlpha() {}
void Fader::update() {
    const float now = float(eng::time().time);
    const float elapsed = now - lastTime;
    // Updated even before start is set, so the first fading step covers one frame and not the
    // whole wait.
    lastTime = now;
    if (!start) return;
    if (!isFadeIn) {
        // fadeDamp is alpha per second: at 2, going from 0 to 1 takes half a second.
        alpha = std::min(1.0f, alpha + fadeDamp * elapsed);
        // Alpha stays at 1 until the new scene arrives, so startedLoading keeps the load from
        // being asked for twice.
        if (alpha >= 1 && !startedLoading) {
            startedLoading = true;
            if (auto cb = std::exchange(fadeInCallback, {})) cb();
            eng::Engine::current().scenes.loadScene(fadeScene);
        }
    } else {
        alpha = std::max(0.0f, alpha - fadeDamp * elapsed);
        if (alpha <= 0) {
            start = false;
            if (auto cb = std::exchange(endCallback, {})) cb();
            FadeEffectSceneLoad::DoneFading();
            eng::destroy(object());
        }
    }
}
void Fader::onDestroy() {
    // The listener captures this, so it must be removed with the fader; at shutdown the engine may
    // already be gone.
    if (m_sceneListener && eng::Engine::exists())
        eng::Engine::current().scenes.removeSceneLoadedListener(m_sceneListener);
}
void UIManager::awake() { s_current.reset(this); }
void UIManager::start() {}
void UIManager::update() {}
// A later manager in the same run sees false, until resetClassState.
void UIManager::onDestroy() { isFirstRun = false; }
void UIManager::updateDiamonds() {}
void UIManager::onShopUpdate() {}
void UIManager::onGameFinished(bool) {}
void UIManager::onRevive() {}
void UIManager::showAfterRestartMenu() {}
void UIManager::hideAfterRestartMenu(bool) {}
bool UIManager::hitsStartBlockUI() const { return false; }
void UIManager::onIngameRestartClick() {}
void UIManager::resetClassState() {
    s_current.reset();
    isFirstRun = true;
}
} // namespace tb
