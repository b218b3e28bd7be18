#pragma once
// The root component of a level layout: the level's play modes, its waves and spawn point.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "game/characters/character.h"
#include "game/settings/level_layout.h"
#include <vector>

namespace tb {

struct EnemiesWaveConfig {
    std::vector<eng::Ref<Character>> waveEnemies;

    static void reflect(eng::Reflector<EnemiesWaveConfig>& r);
};

class LevelObject : public LevelLayout {
public:
    bool useAimMode = false;
    bool aimAllAxis = false;
    float throwPowerMultiplier = 1;
    float throwPowerMultiplierEnemies = 2;
    bool useRolls = true;
    bool useRollsOnCycleLevel = false;
    eng::Ref<eng::SceneObject> replaceEnemyAvatar; // a template
    bool removeGiantHats = false;
    std::vector<EnemiesWaveConfig> wavesConfig;
    eng::Ref<eng::SceneObject> wavesSpawnPointObject;

    void onEnable() override;
    static void reflect(eng::ComponentReflector& r);
};

} // namespace tb
