/*
 * At start, hooks two optional child buttons to a jump by a fixed step, measured from the level
 * current at the click, and turns off the advance after a win in the shared settings.
 */
#include "game/ui/levels_change_ui.h"
#include "engine/content/reflection.h"
#include "engine/ui/button.h"
#include "game/core/saved_counter.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/game_settings.h"
#include <algorithm>

namespace tb {

ENG_COMPONENT(LevelsChangeUI, 0);

namespace {
void bind(eng::SceneObject* parent, const char* name, int step) {
    eng::SceneObject* o = SceneObjectHelper::getChildByName(parent, name);
    auto* button = o ? o->getComponent<eng::Button>() : nullptr;
    if (!button) return;
    // Level 0 and below have no layout to build.
    button->onClick.addListener(
        [step] { GameSettings::GotoLevel(std::max(1, saturatingAdd(GameSettings::curLevel(), step))); });
}
} // namespace

void LevelsChangeUI::start() {
    if (GameSettings* settings = GameSettings::config()) settings->dontChangeLevelOnWin = true;
    bind(object(), "MinusLevelBtn", +1);
    bind(object(), "PlusLevelBtn", -1);
}

} // namespace tb
