// Content loading from hostile bytes: the input becomes one file of a small content directory
// (a scene, a template file, the layers file, the services file or an asset of any registered
// kind in folder-name order, picked by its first byte: 0 scene, 1 templates, 2 layers, 3 services,
// 4 avatars, 5 clips, 6 controllers, 7 fonts, 8 levels, 9 materials, 10 physic_materials) and the
// whole directory is validated. Any crash, sanitizer
// report or leak is a fault; errors are the expected answer.
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/services/service_settings.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace eng {
const std::vector<std::pair<const char*, AssetLoader>>& registeredAssetKinds();
}

namespace fs = std::filesystem;

static const fs::path& contentDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tb-fuzz-content-" + std::to_string(getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        std::ofstream(d / "layers.json") << R"({"layers": {"0": "Default", "8": "Character"}})";
        return d;
    }();
    // Gone when the process ends (-fork and -jobs runs start a process per job). Registered after
    // `dir` is made, so it runs before `dir` is destroyed.
    [[maybe_unused]] static const bool removedAtExit = std::atexit([] {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }) == 0;
    return dir;
}

// Silent: every bad file is an error line, and millions of inputs would write gigabytes to stderr.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::setSilent(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const fs::path& dir = contentDir();
    static const std::vector<std::string> places = [] {
        std::vector<std::string> assets;
        for (const auto& kind : eng::registeredAssetKinds()) assets.push_back(std::string(kind.first) + "/Fuzz.json");
        std::sort(assets.begin(), assets.end()); // registration order follows the link, not the source
        std::vector<std::string> all = {"scenes/Fuzz.json", "templates/Fuzz.json", "layers.json", "services.json"};
        all.insert(all.end(), assets.begin(), assets.end());
        return all;
    }();
    const fs::path file = dir / places[data[0] % places.size()];
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1),
                                                                 std::streamsize(size - 1));
    {
        eng::Content content(dir.string());
        std::vector<std::string> errors;
        content.validateAll(errors);
        eng::ServiceSettings settings;
        settings.applyFile((dir / "services.json").string(), "services.json", errors);
    }
    eng::log::resetCounters(); // what loaders log would pile up over millions of inputs
    // Back to the minimal directory for the next input.
    if (file.filename() == "layers.json")
        std::ofstream(file, std::ios::trunc) << R"({"layers": {"0": "Default", "8": "Character"}})";
    else
        fs::remove(file, ec);
    return 0;
}
