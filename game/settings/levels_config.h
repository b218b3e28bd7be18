#pragma once
// The table of level data records (content/levels/<name>.json) and its records.
#include "engine/core/schema_fwd.h"
#include "engine/core/random.h"
#include "engine/loop/engine.h"
#include <memory>
#include <string>
#include <vector>

namespace tb {

struct LDMinMaxFloat {
    float min = 0;
    float max = 0;

    // Uniform in [min, max], both ends included.
    float getRandValue() const { return eng::random().range(min, max); }

    static void reflect(eng::Reflector<LDMinMaxFloat>& r) {
        r.field("min", &LDMinMaxFloat::min).field("max", &LDMinMaxFloat::max);
    }
};

struct LevelData {
    LDMinMaxFloat distance{500, 800};
    std::string tilesIndexes;
    LDMinMaxFloat zombieGenDistance{15, 40};

    static void reflect(eng::Reflector<LevelData>& r) {
        r.field("distance", &LevelData::distance)
            .field("tilesIndexes", &LevelData::tilesIndexes)
            .field("zombieGenDistance", &LevelData::zombieGenDistance);
    }
};

// A stand-alone data asset: {"levelsData": [record, ...]}.
struct LevelsConfig {
    static constexpr const char* kAssetFolder = "levels";
    static std::shared_ptr<LevelsConfig> loadAsset(const eng::Json& file, eng::LoadContext& ctx);

    // A fresh table holds one default record.
    std::vector<LevelData> levelsData = std::vector<LevelData>(1);

    static void reflect(eng::Reflector<LevelsConfig>& r) { r.field("levelsData", &LevelsConfig::levelsData); }
};

} // namespace tb
