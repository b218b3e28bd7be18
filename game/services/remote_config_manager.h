#pragma once
// The game's values that a remote settings service may tune, with their local defaults, and the
// fetch. Class-wide only: there are no instances.
//
// One value is tunable: the level from which the rate-us window is first offered. The fetch only
// logs where the settings came from; nothing in the game's start-up starts it.
#include "engine/services/remote_config.h"
#include "game/core/game_run.h"

namespace tb {

class RemoteConfigManager {
public:
    // The fetch was started (once per launch).
    static bool& inited() { return *s_inited; }
    // When above 0, the rate-us window offers itself first from this level instead of its own; -1:
    // not set.
    static int& rateUsWindowFirstLevel() { return *s_rateUsWindowFirstLevel; }

    // Starts the fetch, once per launch: later calls do nothing.
    static void init();
    // Logs the origin of a completed fetch; takes no value from it.
    static void applyRemoteSettings(const eng::ConfigResponse& response);


private:
    static inline PerRun<bool> s_inited{false};
    static inline PerRun<int> s_rateUsWindowFirstLevel{-1};
};

} // namespace tb
