#include "engine/loop/engine.h"
#include "temp_dir.h"
#include <gtest/gtest.h>

using namespace eng;
namespace fs = std::filesystem;

// One launch's fetch: the answer arrives at the end of a frame, never inside the call.
static ConfigResponse fetchOnce(const std::string& dataDir) {
    EngineConfig cfg;
    cfg.dataDir = dataDir;
    Engine engine(cfg);
    std::vector<ConfigResponse> got;
    remoteConfig().fetchCompleted().subscribe([&](const ConfigResponse& r) { got.push_back(r); });
    remoteConfig().fetchConfigs(nlohmann::ordered_json::object(), nlohmann::ordered_json::object());
    EXPECT_TRUE(got.empty());
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    EXPECT_EQ(got.size(), 1u);
    if (!got.empty()) {
        EXPECT_EQ(remoteConfig().config(), got[0].config);
    }
    return got.empty() ? ConfigResponse{} : got[0];
}

TEST(RemoteConfig, OriginIsRemoteThenCachedThenDefault) {
    TempDir dir;
    // Nothing yet: defaults.
    ConfigResponse r = fetchOnce(dir.path);
    EXPECT_EQ(r.origin, ConfigOrigin::Default);
    EXPECT_EQ(r.config, nlohmann::ordered_json::object());

    // The stand-in for the server answers and is cached.
    writeText(dir / "remote-config.json", R"({"rateUsWindowFirstLevel": 4})");
    r = fetchOnce(dir.path);
    EXPECT_EQ(r.origin, ConfigOrigin::Remote);
    EXPECT_EQ(r.config["rateUsWindowFirstLevel"], 4);

    // The server is gone: the cached copy.
    fs::remove(dir / "remote-config.json");
    r = fetchOnce(dir.path);
    EXPECT_EQ(r.origin, ConfigOrigin::Cached);
    EXPECT_EQ(r.config["rateUsWindowFirstLevel"], 4);

    // A broken answer is not remote; the cache still serves.
    writeText(dir / "remote-config.json", "{ not json");
    EXPECT_EQ(fetchOnce(dir.path).origin, ConfigOrigin::Cached);

    // Without a data directory there is only the default.
    EXPECT_EQ(fetchOnce("").origin, ConfigOrigin::Default);
}
