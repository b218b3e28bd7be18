#pragma once
// The platform services the game talks to, owned by the engine context (Engine::services):
// the saved progress store, adverts, the two analytics services, remote settings and app services.
//
// With a data directory they are this machine's local implementations: the store in store.sqlite,
// analytics in analytics/*.ndjson, remote settings from remote-config.json. Without one (tests)
// nothing is written: the store is a MemoryKeyValueStore and the analytics services are the
// recording fakes of fakes.h, while adverts, remote settings and app services are the local ones
// (deterministic and file-free). A test swaps any of them for a fake with install().
//
// Callbacks of the services run at the end of a frame (the EndOfFrame hook), on the engine's real
// time clock; there too a save the store's file refused is tried again, once a second. A clean exit
// (destruction) saves the store (waiting up to 2 s for another program's lock) and flushes the
// analytics.
#include "engine/services/ad_mediation.h"
#include "engine/services/analytics.h"
#include "engine/services/app_services.h"
#include "engine/services/key_value_store.h"
#include "engine/services/remote_config.h"
#include "engine/services/service_settings.h"
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct Screen;
struct Time;
class LocalProgressionAnalytics;
class SqliteKeyValueStore;
class LocalEventAnalytics;
struct AnalyticsContext;

struct ServicesConfig {
    std::string contentDir;
    std::string dataDir; // empty: nothing is written
    uint64_t seed = 1;
    bool headless = true; // headless runs never hand addresses to the system
};

class Services {
public:
    Services(ServicesConfig config, const Time& time, const Screen& screen);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    // The services of the running engine, or null.
    static Services* live();

    // Reads services.json of the content and then of the data directory (neither is required).
    // False with errors naming the file and the setting; nothing is written.
    bool loadSettings(std::vector<std::string>& errors);
    // Opens the data directory (creating it): the store, the analytics files and the launch index.
    // Idempotent; the first use of the store or the analytics opens it too.
    void open();
    bool isOpen() const { return m_opened; }

    KeyValueStore& store();
    AdMediation& ads() { return *m_ads; }
    ProgressionAnalytics& progressionAnalytics();
    EventAnalytics& eventAnalytics();
    RemoteConfigService& remoteConfig() { return *m_remoteConfig; }
    AppServices& app() { return *m_app; }

    ServiceSettings& settings() { return m_settings; }
    // Applies one setting now (the script's "set"); a bad one is logged and ignored.
    bool applySetting(const std::string& name, const nlohmann::ordered_json& value);
    // Launches of this data directory so far, this one included (1 without a data directory).
    int launchIndex() const;

    void install(std::unique_ptr<KeyValueStore> store);
    void install(std::unique_ptr<AdMediation> ads);
    void install(std::unique_ptr<ProgressionAnalytics> analytics);
    void install(std::unique_ptr<EventAnalytics> analytics);
    void install(std::unique_ptr<RemoteConfigService> remoteConfig);
    void install(std::unique_ptr<AppServices> app);

    // Delivers due callbacks; the engine runs it at the end of every frame.
    void endOfFrame();
    // The store's contents as the headless report shows them: key -> value, floats in shortest form.
    nlohmann::ordered_json storeReport();
    // The addresses handed to the system so far, in order (the "urlsOpened" report section).
    nlohmann::ordered_json urlsOpenedReport() const;

private:
    static constexpr double kSaveRetrySeconds = 1;
    static constexpr int kExitLockWaitMs = 2000;
    // The store when it is the on-disk one.
    SqliteKeyValueStore* diskStore() const;

    const ServicesConfig m_config;
    const Time& m_time;
    ServiceSettings m_settings;
    std::unique_ptr<AnalyticsContext> m_analyticsContext;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<AdMediation> m_ads;
    std::unique_ptr<ProgressionAnalytics> m_progression;
    std::unique_ptr<EventAnalytics> m_events;
    std::unique_ptr<RemoteConfigService> m_remoteConfig;
    std::unique_ptr<AppServices> m_app;
    // The local sinks while installed, for the periodic and the exit flush.
    LocalProgressionAnalytics* m_localProgression = nullptr;
    LocalEventAnalytics* m_localEvents = nullptr;
    bool m_opened = false;
    double m_nextSaveRetry = 0;
};

// Shorthands for game code (the running engine's services).
KeyValueStore& store();
AdMediation& ads();
ProgressionAnalytics& progressionAnalytics();
EventAnalytics& eventAnalytics();
RemoteConfigService& remoteConfig();
AppServices& appServices();

} // namespace eng
