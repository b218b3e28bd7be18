/*
 * Lists the fields that level content may set on a layout's root and on its waves, and keeps a
 * layout that is not marked as run-time switched off.
 */
#include "game/level/level_object.h"
#include "engine/content/reflection.h"
#include "engine/scene/scene_object.h"

namespace tb {

void EnemiesWaveConfig::reflect(eng::Reflector<EnemiesWaveConfig>& r) {
    r.field("waveEnemies", &EnemiesWaveConfig::waveEnemies);
}

ENG_COMPONENT(LevelObject, 0);

// isRuntime is inherited. While it is false the whole object goes off again at each enable, so the
// flag has to be set before the object is switched on.
void LevelObject::onEnable() {
    if (!isRuntime) object()->setActive(false);
}

void LevelObject::reflect(eng::ComponentReflector& r) {
    r.field("isRuntime", &LevelObject::isRuntime)
        .field("useAimMode", &LevelObject::useAimMode)
        .field("aimAllAxis", &LevelObject::aimAllAxis)
        .field("throwPowerMultiplier", &LevelObject::throwPowerMultiplier)
        .field("throwPowerMultiplierEnemies", &LevelObject::throwPowerMultiplierEnemies)
        .field("useRolls", &LevelObject::useRolls)
        .field("useRollsOnCycleLevel", &LevelObject::useRollsOnCycleLevel)
        .field("replaceEnemyAvatar", &LevelObject::replaceEnemyAvatar)
        .field("removeGiantHats", &LevelObject::removeGiantHats)
        .field("wavesConfig", &LevelObject::wavesConfig)
        .field("wavesSpawnPointObject", &LevelObject::wavesSpawnPointObject);
}

} // namespace tb
