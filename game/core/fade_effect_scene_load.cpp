/*
 * Runs a scene change as a small state machine on an overlay object. Fade builds the overlay, sets
 * areWeFading and attaches it to the world; Fader::update then raises alpha to 1, calls
 * fadeInCallback and asks for the scene. The scene-loaded listener flips isFadeIn, after which
 * alpha falls to 0, endCallback runs, the flag clears and the object is destroyed.
 */
#include "game/core/fade_effect_scene_load.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include <algorithm>

namespace tb {

// Built in code only; it has no authored fields.
ENG_COMPONENT(Fader, 0);

void FadeEffectSceneLoad::Fade(const std::string& scene, eng::Color col, float multiplier,
                               std::function<void()> fadeInCallback, std::function<void()> endCallback) {
    if (areWeFading()) return;
    eng::SceneObject* obj = eng::SceneObject::createDetached("Fader");
    auto* canvas = obj->addComponent<eng::Canvas>();
    canvas->sortingOrder = Fader::kSortingOrder;
    auto* group = obj->addComponent<eng::CanvasGroup>();
    // The image fills the canvas; it takes touches, so nothing under the fade can be pressed.
    eng::SceneObject* bgObj = eng::SceneObject::createDetached("FaderBg");
    bgObj->transform().setParent(&obj->transform(), false);
    auto* rect = bgObj->addComponent<eng::RectTransform>();
    rect->setAnchors(eng::Vec2(0, 0), eng::Vec2(1, 1));
    rect->setSizeDelta(eng::Vec2(0, 0));
    auto* image = bgObj->addComponent<eng::Image>();

    auto* fader = obj->addComponent<Fader>();
    fader->fadeScene = scene;
    fader->fadeDamp = multiplier;
    fader->fadeColor = col;
    fader->myCanvas.reset(group);
    fader->bg.reset(image);
    fader->fadeInCallback = std::move(fadeInCallback);
    fader->endCallback = std::move(endCallback);
    fader->start = true;
    areWeFading() = true;

    eng::World::current().attach(obj);
    // The overlay must outlive the load it starts, or nothing would fade back out and clear
    // areWeFading.
    eng::dontDestroyOnLoad(obj);
}

void Fader::awake() {
    lastTime = float(eng::time().time);
    // isFadeIn refers to the new scene coming into view: once it is true the overlay's alpha goes
    // down.
    m_sceneListener =
        eng::Engine::current().scenes.addSceneLoadedListener([this](eng::Scene&) { isFadeIn = true; });
    alpha = 0;
    applyAlpha();
}

void Fader::applyAlpha() {
    if (eng::Image* image = bg.get()) image->color = fadeColor;
    if (eng::CanvasGroup* group = myCanvas.get()) group->alpha = alpha;
}

void Fader::update() {
    const float now = float(eng::time().time);
    const float elapsed = now - lastTime;
    lastTime = now;
    if (!start) return;
    if (!isFadeIn) {
        // With fadeDamp 2, a frame of 0.1 s adds 0.2, so full cover takes about 0.5 s.
        alpha = std::min(1.0f, alpha + fadeDamp * elapsed);
        // Alpha stays at 1 until the scene has loaded; startedLoading keeps those frames from
        // requesting it again.
        if (alpha >= 1 && !startedLoading) {
            startedLoading = true;
            if (auto cb = std::exchange(fadeInCallback, {})) cb();
            eng::Engine::current().scenes.loadScene(fadeScene);
        }
    } else {
        alpha = std::max(0.0f, alpha - fadeDamp * elapsed);
        if (alpha <= 0) {
            start = false;
            // areWeFading is still true here, so a Fade called from inside endCallback is dropped.
            if (auto cb = std::exchange(endCallback, {})) cb();
            FadeEffectSceneLoad::DoneFading();
            eng::destroy(object());
        }
    }
    applyAlpha();
}

void Fader::onDestroy() {
    if (m_sceneListener && eng::Engine::exists())
        eng::Engine::current().scenes.removeSceneLoadedListener(m_sceneListener);
    m_sceneListener = 0;
}

} // namespace tb
