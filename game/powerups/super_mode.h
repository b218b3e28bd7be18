#pragma once
// The hero's power-up earned by throwing: every hero throw fills a meter that drains slowly; when
// it is full the hero runs faster, throws harder, deals more damage to giants, cannot be killed and
// its throws cannot be caught, for `superModeDurationSec`, shown by a draining bar. One per level
// scene; `current()` is the live one. Its view of the level follows the level controller: it
// charges only while a level is being played and ends when the level finishes or the fatality
// offer opens.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"
#include "game/core/game_run.h"
#include <vector>

namespace tb {

class SuperMode : public eng::Component {
public:
    static SuperMode* current() { return s_current->get(); }
    // Super mode exists and is on.
    static bool IsSuperMode() { return current() && current()->isSuperMode(); }
    // A hero throw (forwards to the live instance).
    static void OnHeroThrow();

    // Authored.
    float superModeDurationSec = 5;
    float superModeHeroSpeedMultiplier = 2;
    float damageMultiplier = 2;
    float throwPowerCoef = 2;
    float superModeThrowAddPerc = 45;
    float superModePercSubInSec = 4;
    eng::Ref<eng::Image> progressBarImage;
    eng::Ref<eng::Image> progressBarTimeOutImage;
    eng::Ref<eng::SceneObject> superModeEffectObject;
    std::vector<eng::Ref<eng::SceneObject>> hidedObjectsBeforeGameStarted;

    // Run-time.
    float curPerc = 0;    // shown meter percent
    float targetPerc = 0; // earned meter percent; may exceed 100
    float superModeLeftTime = 0;
    bool gameStarted = false;
    bool gameEnded = false;

    bool isSuperMode() const { return m_isSuperMode; }
    // Only while the component's object is active and super mode is off.
    void onHeroThrow();

    static void reflect(eng::ComponentReflector& r);
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void resetBars();
    void endSuperMode();
    void activate();
    void showPlayObjects(bool on);

    bool m_isSuperMode = false;
    static inline PerRun<eng::Ref<SuperMode>> s_current;
};

} // namespace tb
