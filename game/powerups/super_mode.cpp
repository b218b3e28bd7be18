/*
 * Charges a meter from the hero's throws and, when it is full, runs a timed super mode. Throws
 * raise targetPerc, update drains it and eases the displayed curPerc after it, and reaching 100
 * calls activate; from then on update counts superModeLeftTime down until endSuperMode. The level
 * state frames all this: its start clears the meter, and its finish or the fatality dialog cuts a
 * running super mode short. Fighters read the mode and its multipliers through links that look up
 * the live instance at each call.
 */
#include "game/powerups/super_mode.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/math/math_util.h"
#include "game/characters/character_links.h"
#include "game/characters/hero.h"
#include "game/characters/hero_links.h"
#include "game/core/particles.h"
#include "game/settings/level_state.h"
#include "game/settings/powerups_report.h"

namespace tb {

ENG_COMPONENT(SuperMode, 0);

void SuperMode::reflect(eng::ComponentReflector& r) {
    r.field("superModeDurationSec", &SuperMode::superModeDurationSec)
        .field("superModeHeroSpeedMultiplier", &SuperMode::superModeHeroSpeedMultiplier)
        .field("damageMultiplier", &SuperMode::damageMultiplier)
        .field("throwPowerCoef", &SuperMode::throwPowerCoef)
        .field("superModeThrowAddPerc", &SuperMode::superModeThrowAddPerc)
        .field("superModePercSubInSec", &SuperMode::superModePercSubInSec)
        .field("progressBarImage", &SuperMode::progressBarImage)
        .field("progressBarTimeOutImage", &SuperMode::progressBarTimeOutImage)
        .field("superModeEffectObject", &SuperMode::superModeEffectObject)
        .field("hidedObjectsBeforeGameStarted", &SuperMode::hidedObjectsBeforeGameStarted);
}

namespace {

// Both helpers accept null, so either bar may be left out of the content.
void setShown(eng::Image* img, bool on) {
    if (img) img->object()->setActive(on);
}

void setFill(eng::Image* img, float v) {
    if (img) img->fillAmount = v;
}

} // namespace

void SuperMode::OnHeroThrow() {
    if (SuperMode* s = current()) s->onHeroThrow();
}

void SuperMode::onHeroThrow() {
    // Throws during super mode add nothing, so they cannot charge the next one. Only the target
    // moves; the bar follows in update.
    if (object()->activeInHierarchy() && !m_isSuperMode) targetPerc += superModeThrowAddPerc;
}

void SuperMode::awake() {
    *s_current = this;
    // The fighters and throwables ask through their links; each entry reads the live instance.
    CharacterLinks::get().isSuperMode = [] { return IsSuperMode(); };
    // Without a live instance the coefficient is 1, which leaves the throw power unchanged.
    CharacterLinks::get().superModeThrowPowerCoef = [] { return current() ? current()->throwPowerCoef : 1.0f; };
    CharacterLinks::get().onHeroThrow = [] { OnHeroThrow(); };
    HeroLinks::get().superModeDamageMultiplier = [] { return current() ? current()->damageMultiplier : 1.0f; };

    showPlayObjects(false);
    setShown(progressBarTimeOutImage.get(), false);
    setShown(progressBarImage.get(), true);
    if (eng::SceneObject* fx = superModeEffectObject.get()) fx->setActive(false);
}

void SuperMode::onDestroy() {
    // Another instance may have registered itself since, and its entry must survive this one's
    // end.
    if (s_current->get() == this) s_current->reset();
}

void SuperMode::showPlayObjects(bool on) {
    for (const eng::Ref<eng::SceneObject>& o : hidedObjectsBeforeGameStarted)
        if (o) o->setActive(on);
}

void SuperMode::resetBars() {
    // With a single bar there is nothing to swap back, and update sets its fill.
    if (!progressBarTimeOutImage) return;
    setShown(progressBarTimeOutImage.get(), false);
    if (eng::Image* bar = progressBarImage.get()) {
        bar->fillAmount = 0;
        setShown(bar, true);
    }
}

// Leaves m_isSuperMode alone: both callers clear it first. Zeroing the meter means the next super
// mode has to be earned from the start.
void SuperMode::endSuperMode() {
    eng::audio().play("super_end");
    if (eng::SceneObject* fx = superModeEffectObject.get()) fx->setActive(false);
    curPerc = targetPerc = superModeLeftTime = 0;
    if (Hero* h = Hero::current()) h->deactivateSuperMode();
}

void SuperMode::activate() {
    targetPerc = curPerc = 100;
    m_isSuperMode = true;
    ++PowerupsReport::counts().superModes;
    eng::audio().play("super_start");
    superModeLeftTime = superModeDurationSec;
    if (eng::SceneObject* fx = superModeEffectObject.get()) {
        fx->setActive(true);
        particles::stop(fx, true);
        particles::play(fx);
    }
    setFill(progressBarImage.get(), 1);
    setFill(progressBarTimeOutImage.get(), 1);
    // The bars are swapped only if there is a countdown bar; otherwise the progress bar stays
    // visible and shows the time left.
    if (progressBarTimeOutImage) {
        setShown(progressBarTimeOutImage.get(), true);
        setShown(progressBarImage.get(), false);
    }
    if (Hero* h = Hero::current()) h->activateSuperMode(superModeHeroSpeedMultiplier);
}

void SuperMode::update() {
    const LevelState* level = LevelLinks::current();
    const float dt = eng::time().deltaTime;

    // Runs once per start, as gameStarted is then set. Charge from throws made earlier is dropped.
    if (!gameStarted && level && level->gameStarted) {
        gameEnded = false;
        targetPerc = curPerc = 0;
        m_isSuperMode = false;
        gameStarted = true;
        resetBars();
        showPlayObjects(true);
    }
    if (gameEnded) return;

    if (level && (level->gameFinished || level->isFatalityDialog)) {
        // Cleared so that a level still running after the fatality dialog goes through the start
        // block again, with an empty meter.
        gameStarted = false;
        gameEnded = true;
        if (m_isSuperMode) {
            m_isSuperMode = false;
            resetBars();
            endSuperMode();
        }
        showPlayObjects(false);
        return;
    }

    if (m_isSuperMode) {
        superModeLeftTime -= dt;
        if (superModeLeftTime <= 0) {
            m_isSuperMode = false;
            resetBars();
            endSuperMode();
        }
        eng::Image* timeBar =
            progressBarTimeOutImage ? progressBarTimeOutImage.get() : progressBarImage.get();
        // A duration of 10 s with 4 s left fills 0.4. When the mode has just ended, endSuperMode
        // has already set the time to 0, so the bar does not get a negative fill.
        setFill(timeBar, superModeLeftTime / superModeDurationSec);
        if (eng::SceneObject* fx = superModeEffectObject.get())
            if (Hero* h = Hero::current()) fx->transform().setPosition(h->transform().position());
        return;
    }

    // Once the target reaches 100 it stops draining, so a full charge cannot slip away while the
    // bar catches up. A target of 95 plus a throw worth 10 stays at 105.
    if (targetPerc < 100) {
        targetPerc -= superModePercSubInSec * dt;
        if (targetPerc <= 0) targetPerc = 0;
    }
    // Each frame closes a share of the gap, 14% at 0.02 s, so the bar moves fast at first and then
    // slows.
    curPerc = eng::lerp(curPerc, targetPerc, dt * 7);
    // Easing towards exactly 100 would only creep closer, so the last 0.6 is skipped. From 0 with
    // a full target this takes about 34 frames of 0.02 s.
    if (curPerc > 99.4f && targetPerc >= 100) curPerc = 100;
    if (curPerc < 100) {
        setFill(progressBarImage.get(), curPerc / 100);
        return;
    }
    activate();
}

} // namespace tb
