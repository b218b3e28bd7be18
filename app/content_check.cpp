#include "content_check.h"
#include "engine/content/content.h"
#include "engine/services/service_settings.h"
#include "game/core/game_sounds.h"
#include <filesystem>
#include <unordered_set>

bool checkContent(const std::string& dir, const std::string& startScene, std::vector<std::string>& errors) {
    const size_t before = errors.size();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        // One line, not one per file that could not be found in it.
        errors.push_back(dir + ": no such content directory");
        return false;
    }
    eng::Content content(dir);
    content.validateAll(errors);
    eng::ServiceSettings settings;
    settings.applyFile(dir + "/services.json", "services.json", errors);
    for (const char* sound : tb::kGameSounds)
        if (!std::filesystem::exists(dir + "/sounds/" + sound + ".json", ec))
            errors.push_back(std::string("sounds/") + sound + ".json: no such sound (the game plays \"" + sound + "\")");
    if (!content.hasScene(startScene)) errors.push_back("scenes/" + startScene + ".json: no such scene (the player starts in it)");
    // Each problem once: a template built into every scene would repeat its errors per scene.
    std::unordered_set<std::string> seen;
    std::erase_if(errors, [&](const std::string& e) { return !seen.insert(e).second; });
    return errors.size() == before;
}
