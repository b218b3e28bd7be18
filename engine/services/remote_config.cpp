/*
 * Answers settings fetches from files, some time after they are requested. fetchConfigs() only
 * counts requests; deliver() calls resolve() for each, which tries the remote file, then its
 * cached copy, then settles for an empty object. The result is kept in m_config and sent to the
 * listeners.
 */
#include "engine/services/remote_config.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace eng {

const char* configOriginName(ConfigOrigin origin) {
    switch (origin) {
    case ConfigOrigin::Default:
        return "default";
    case ConfigOrigin::Cached:
        return "cached";
    case ConfigOrigin::Remote:
        return "remote";
    }
    return "?";
}

void LocalRemoteConfig::fetchConfigs(const Json& userAttributes, const Json& appAttributes) {
    (void)userAttributes;
    (void)appAttributes;
    ++m_pendingFetches;
}

// A settings file's object; false (logged when it exists) when missing or not a JSON object.
static bool readObject(const std::string& path, nlohmann::ordered_json& out) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::ordered_json j;
    std::string why;
    // `out` is left alone on failure, so resolve() can pass the same object to its next attempt.
    if (!in || !parseJsonText(ss.str(), j, why) || !j.is_object()) {
        log::warning("remote settings: %s is not a JSON object; ignored", path.c_str());
        return false;
    }
    out = std::move(j);
    return true;
}

ConfigResponse LocalRemoteConfig::resolve() {
    ConfigResponse r;
    if (m_dir.empty()) return r;
    std::string remote = m_dir + "/remote-config.json", cache = m_dir + "/remote-config.cache.json";
    // A malformed remote file falls through to the cache, while an empty object is a valid answer
    // and replaces the cache.
    if (readObject(remote, r.config)) {
        r.origin = ConfigOrigin::Remote;
        // Written beside and renamed, so a kill never leaves half a cache.
        std::string tmp = cache + ".tmp";
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << r.config.dump(2) << "\n";
        out.close();
        std::error_code ec;
        // Renamed only if the writes and the close succeeded. A cache that cannot be written is
        // logged but does not change the answer.
        if (out) fs::rename(tmp, cache, ec);
        if (!out || ec) log::warning("remote settings: cannot write the cache %s", cache.c_str());
        return r;
    }
    if (readObject(cache, r.config)) {
        r.origin = ConfigOrigin::Cached;
        return r;
    }
    r.config = Json::object();
    return r;
}

void LocalRemoteConfig::deliver(double realtime) {
    (void)realtime;
    // The count is taken first, so a fetch requested by a handler waits for the next call.
    for (int n = m_pendingFetches; n > 0; --n) {
        --m_pendingFetches;
        ConfigResponse r = resolve();
        // Stored before the signal, so handlers that read config() see the new settings.
        m_config = r.config;
        log::info("remote settings: fetch completed (%s)", configOriginName(r.origin));
        m_fetchCompleted.emit(r);
    }
}

} // namespace eng
