/*
 * Decides in start(), from the current level and a saved key, whether the hint stays, then hides
 * it on a pointer press.
 */
#include "game/ui/rolls_tutor.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/services/services.h"
#include "game/settings/game_settings.h"

namespace tb {

ENG_COMPONENT(RollsTutor, 0);

void RollsTutor::start() {
    if (GameSettings::curLevel() != showLevel || eng::store().hasKey(kShowedKey)) {
        object()->setActive(false);
        return;
    }
    // Marked as shown at once, without waiting for the touch.
    eng::store().setInt(kShowedKey, 1);
}

void RollsTutor::update() {
    if (eng::input().pointerDown()) object()->setActive(false);
}

void RollsTutor::reflect(eng::ComponentReflector& r) { r.field("showLevel", &RollsTutor::showLevel); }

} // namespace tb
