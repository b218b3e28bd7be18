/*
 * Subscribes a handler to the settings fetch, starts the fetch, and logs one line for the origin
 * that the completed response names.
 */
#include "game/services/remote_config_manager.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

namespace tb {

void RemoteConfigManager::init() {
    if (inited()) return;
    // Set before the fetch starts, so a second call cannot subscribe the handler again and log
    // each response twice.
    inited() = true;
    eng::RemoteConfigService& service = eng::remoteConfig();
    // Subscribing first means that even a fetch completing at once reaches the handler.
    service.fetchCompleted().subscribe(&RemoteConfigManager::applyRemoteSettings);
    service.fetchConfigs(eng::RemoteConfigService::Json::object(), eng::RemoteConfigService::Json::object());
}

void RemoteConfigManager::applyRemoteSettings(const eng::ConfigResponse& response) {
    switch (response.origin) {
    case eng::ConfigOrigin::Default:
        eng::log::info("No settings loaded this session; using default values.");
        break;
    case eng::ConfigOrigin::Cached:
        eng::log::info("No settings loaded this session; using cached values from a previous session.");
        break;
    case eng::ConfigOrigin::Remote:
        eng::log::info("New settings loaded this session; update values accordingly.");
        break;
    }
}

} // namespace tb
