#include "game/settings/levels_config.h"
#include "engine/content/reflection.h"

namespace tb {

ENG_ASSET_KIND(LevelsConfig);

std::shared_ptr<LevelsConfig> LevelsConfig::loadAsset(const eng::Json& file, eng::LoadContext& ctx) {
    auto config = std::make_shared<LevelsConfig>();
    if (!file.is_object()) {
        ctx.error("expected an object with \"levelsData\"");
        return nullptr;
    }
    eng::loadFields(eng::recordFields<LevelsConfig>(), config.get(), file, ctx);
    if (config->levelsData.empty()) ctx.error("levelsData: needs at least one record");
    return config; // refused by the loader when anything above was an error
}

} // namespace tb
