/*
 * Puts the class-wide state of the game back to its starting point, so that a second run in the
 * same process does not see fighters, screens or flags of the one before. Most owners do this
 * through their own reset function; a flag and two registries are reset in place.
 */
#include "game/level/run_state.h"
#include "game/characters/character.h"
#include "game/characters/character_links.h"
#include "game/characters/hero.h"
#include "game/characters/hero_links.h"
#include "game/characters/throw_object.h"
#include "game/core/fade_effect_scene_load.h"
#include "game/core/slow_motion_pulse.h"
#include "game/level/game_controller.h"
#include "game/opponents/giant_hats.h"
#include "game/powerups/grow_hero_trigger.h"
#include "game/powerups/super_mode.h"
#include "game/services/ab_test.h"
#include "game/services/api_manager.h"
#include "game/services/remote_config_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/settings/levels_report.h"
#include "game/ui/fatality_ui.h"
#include "game/ui/gift_window.h"
#include "game/ui/inform_window.h"
#include "game/ui/level_complete_screen.h"
#include "game/ui/level_complete_screen2.h"
#include "game/ui/outcome_screens.h"
#include "game/ui/rate_us_window.h"
#include "game/ui/revive_screen.h"
#include "game/ui/shop.h"
#include "game/ui/tutorial.h"
#include "game/ui/ui_manager.h"
#include "game/ui/win_fs.h"

namespace tb {

void resetRunState() {
    GameSettings::resetClassState();
    GameController::resetClassState();
    UIManager::resetClassState();
    WinScreen::resetClassState();
    FailScreen::resetClassState();
    LevelCompleteScreen::resetClassState();
    LevelCompleteScreen2::resetClassState();
    WinFS::resetClassState();
    GiftWindow::resetClassState();
    ReviveScreen::resetClassState();
    RateUsWindow::resetClassState();
    Tutorial::resetClassState();
    InformWindow::resetClassState();
    // A run that ended in the middle of a fade could leave this true, and the next one would then
    // start out as if a fade were under way.
    FadeEffectSceneLoad::areWeFading = false;
    Character::allCharacters.clear();
    ThrowObject::AllThrowObjects.clear();
    Hero::resetClassState();
    CharacterLinks::reset();
    LevelLinks::reset();
    // Drops the hooks that FreeWood::awake and ShieldObject::awake install. Each comes back when
    // the next component of that type is created, so a level without loose wood has no wood hook.
    HeroLinks::reset();
    SuperMode::resetClassState();
    GrowHeroTrigger::resetClassState();
    LevelsReport::reset();
    APIManager::resetClassState();
    ABTest::resetClassState();
    RemoteConfigManager::resetClassState();
    Shop::resetClassState();
    GiantHats::resetClassState();
    SlowMotionPulse::resetClassState();
    FatalityUI::resetClassState();
}

} // namespace tb
