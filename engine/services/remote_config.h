#pragma once
// The remote settings service: a fetch with user and app attributes, answered between frames by a
// fetch-completed notification saying where the settings came from.
//
// The local service stands in for the server with remote-config.json of the data directory: when it
// exists (a JSON object) the answer is "remote" and the copy is cached in remote-config.cache.json;
// when only the cache exists the answer is "cached"; otherwise "default" with an empty object.
#include "engine/services/signal.h"
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

enum class ConfigOrigin { Default, Cached, Remote };
const char* configOriginName(ConfigOrigin origin); // "default", "cached", "remote"

struct ConfigResponse {
    ConfigOrigin origin = ConfigOrigin::Default;
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
};

class RemoteConfigService {
public:
    using Json = nlohmann::ordered_json;
    virtual ~RemoteConfigService() = default;

    Signal<const ConfigResponse&>& fetchCompleted() { return m_fetchCompleted; }
    // The attributes target settings at groups of players; the local service ignores them.
    virtual void fetchConfigs(const Json& userAttributes, const Json& appAttributes) = 0;
    // The settings of the last completed fetch (an empty object before one).
    virtual const Json& config() const = 0;

    // The engine calls this at the end of every frame.
    virtual void deliver(double realtime) { (void)realtime; }

protected:
    Signal<const ConfigResponse&> m_fetchCompleted;
};

class LocalRemoteConfig : public RemoteConfigService {
public:
    // Empty dataDir: every fetch answers "default".
    explicit LocalRemoteConfig(std::string dataDir) : m_dir(std::move(dataDir)) {}
    void fetchConfigs(const Json& userAttributes, const Json& appAttributes) override;
    const Json& config() const override { return m_config; }
    void deliver(double realtime) override;

private:
    ConfigResponse resolve();
    std::string m_dir;
    Json m_config = Json::object();
    int m_pendingFetches = 0;
};

} // namespace eng
