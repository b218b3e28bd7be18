/*
 * Owns the platform services of the one running engine and chooses what stands behind each.
 * Adverts, remote settings and app services are built in the constructor, while the store and the
 * analytics wait for open(), which runs on request or at the first use of one that is still
 * missing. Each frame ends by retrying a refused save and then delivering callbacks, and
 * destruction saves, flushes and tears down. The free functions at the end forward to the live
 * instance, which a file-level pointer tracks without owning it.
 */
#include "engine/services/services.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/services/fakes.h"
#include "engine/services/local_ad_mediation.h"
#include "engine/services/local_analytics.h"
#include "engine/services/sqlite_store.h"
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace eng {

static Services* s_live = nullptr;

Services* Services::live() { return s_live; }

Services::Services(ServicesConfig config, const Time& time, const Screen& screen)
    : m_config(std::move(config)), m_time(time), m_analyticsContext(std::make_unique<AnalyticsContext>()) {
    ENG_ASSERT(!s_live, "one Services at a time: destroy the old engine context first");
    s_live = this;
    // Refers to the caller's Time object, so each call reads the current clock; that object has to
    // outlive the services.
    auto now = [&time] { return time.realtimeSinceStartup; };
    m_analyticsContext->now = now;
    // From here on use m_config, because config has been moved from.
    m_ads = std::make_unique<LocalAdMediation>(m_settings.ads, now, m_config.seed);
    m_remoteConfig = std::make_unique<LocalRemoteConfig>(m_config.dataDir);
    m_app = std::make_unique<LocalAppServices>(m_settings.app, screen, !m_config.headless);
}

Services::~Services() {
    // The clean exit: whatever the game changed since its last save is kept, waiting a while for a
    // lock another program holds.
    if (m_opened) {
        // Null for a memory store or a fake, which then gets the plain save() without a lock wait.
        SqliteKeyValueStore* disk = diskStore();
        if (m_store && !(disk ? disk->save(kExitLockWaitMs) : m_store->save()))
            log::error("store: the changes since the last save could not be written and are lost");
        if (m_localProgression) m_localProgression->flush();
        if (m_localEvents) m_localEvents->flush();
    }
    // The services go before the context their callbacks read.
    m_ads.reset();
    m_app.reset();
    // Cleared only now, so live() still answers while the adverts and app services are destroyed.
    // The remaining members go after this body, when it is already null.
    s_live = nullptr;
}

int Services::launchIndex() const { return m_analyticsContext->launch; }

bool Services::loadSettings(std::vector<std::string>& errors) {
    bool ok = true;
    // The &= evaluates its right side even when ok is already false, so a broken content file does
    // not hide errors in the data directory's file. The second file is applied over the first and
    // wins where both name a setting.
    if (!m_config.contentDir.empty())
        ok &= m_settings.applyFile(m_config.contentDir + "/services.json", "services.json", errors);
    if (!m_config.dataDir.empty())
        ok &= m_settings.applyFile(m_config.dataDir + "/services.json", m_config.dataDir + "/services.json",
                                   errors);
    return ok;
}

// Reads, bumps and writes the data directory's launch count; 1 when it cannot be kept. A count at
// the top of int stays there.
static int nextLaunchIndex(const std::string& path) {
    int last = 0;
    {
        std::ifstream in(path);
        // A missing, unreadable or negative count starts again from 0, which makes this launch
        // number 1; a file holding 41 makes it 42.
        if (!(in >> last) || last < 0) last = 0;
    }
    // Adding 1 to the largest int would be undefined behaviour.
    const int next = last < std::numeric_limits<int>::max() ? last + 1 : last;
    // Written beside the real file and renamed over it, so a crash during the write leaves the old
    // count whole. The inner scope closes the stream before the rename.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << next << "\n";
        if (!out) {
            log::warning("analytics: cannot write the launch count %s", path.c_str());
            return next;
        }
    }
    std::error_code ec;
    // Does not throw: when the rename fails, this run still uses next and the file keeps its old
    // count.
    fs::rename(tmp, path, ec);
    return next;
}

void Services::open() {
    if (m_opened) return;
    // Set before the work, so later calls return at once even when a step below failed and fell
    // back.
    m_opened = true;
    const std::string& dir = m_config.dataDir;
    if (dir.empty()) {
        // The null checks here and below keep whatever install() put in place before the opening.
        if (!m_store) m_store = std::make_unique<MemoryKeyValueStore>();
        if (!m_progression) m_progression = std::make_unique<RecordingProgressionAnalytics>();
        if (!m_events) m_events = std::make_unique<RecordingEventAnalytics>();
        return;
    }
    std::error_code ec;
    // Creates the data directory itself on the way. A failure is only logged, and the store below
    // then falls back to memory if its file cannot be opened.
    fs::create_directories(dir + "/analytics", ec);
    if (ec)
        log::error("services: data directory %s cannot be created: %s", dir.c_str(), ec.message().c_str());

    if (!m_store) {
        auto s = std::make_unique<SqliteKeyValueStore>();
        std::string error;
        // Only Failed falls back to memory. Recovered means a damaged file was moved aside and a
        // new, empty store is already open, so it is kept.
        if (s->open(dir + "/store.sqlite", SqliteKeyValueStore::OpenMode::Game, error) ==
            SqliteKeyValueStore::OpenResult::Failed) {
            log::error("store: %s; the file is left as it is and this run keeps progress in memory only",
                       error.c_str());
            m_store = std::make_unique<MemoryKeyValueStore>();
        } else {
            m_store = std::move(s);
        }
    }
    // Has to follow the creation of the analytics directory, and comes before the sinks that are
    // handed this context.
    m_analyticsContext->launch = nextLaunchIndex(dir + "/analytics/launches");
    if (!m_progression) {
        auto p = std::make_unique<LocalProgressionAnalytics>(dir + "/analytics/progression.ndjson",
                                                             *m_analyticsContext);
        // Moving the unique_ptr does not move the object, so this raw pointer stays valid as long
        // as m_progression owns it.
        m_localProgression = p.get();
        m_progression = std::move(p);
    }
    if (!m_events) {
        auto e = std::make_unique<LocalEventAnalytics>(dir + "/analytics/events.ndjson", *m_analyticsContext);
        m_localEvents = e.get();
        m_events = std::move(e);
    }
}

KeyValueStore& Services::store() {
    // An installed store is returned without touching the data directory. Otherwise the first use
    // opens everything, the launch count and the analytics included.
    if (!m_store) open();
    return *m_store;
}

ProgressionAnalytics& Services::progressionAnalytics() {
    if (!m_progression) open();
    return *m_progression;
}

EventAnalytics& Services::eventAnalytics() {
    if (!m_events) open();
    return *m_events;
}

bool Services::applySetting(const std::string& name, const nlohmann::ordered_json& value) {
    std::string error;
    if (m_settings.apply(name, value, error)) return true;
    log::error("services: setting \"%s\": %s; ignored", name.c_str(), error.c_str());
    return false;
}

// Each install destroys the service it replaces, so references taken earlier from the accessors no
// longer hold.
void Services::install(std::unique_ptr<KeyValueStore> store) { m_store = std::move(store); }
void Services::install(std::unique_ptr<AdMediation> ads) { m_ads = std::move(ads); }
void Services::install(std::unique_ptr<ProgressionAnalytics> analytics) {
    // Taken before the move empties the argument. For a fake the cast gives null, which turns off
    // the per-frame delivery and the exit flush and drops the pointer to the sink about to be
    // destroyed.
    m_localProgression = dynamic_cast<LocalProgressionAnalytics*>(analytics.get());
    m_progression = std::move(analytics);
}
void Services::install(std::unique_ptr<EventAnalytics> analytics) {
    m_localEvents = dynamic_cast<LocalEventAnalytics*>(analytics.get());
    m_events = std::move(analytics);
}
void Services::install(std::unique_ptr<RemoteConfigService> remoteConfig) {
    m_remoteConfig = std::move(remoteConfig);
}
void Services::install(std::unique_ptr<AppServices> app) { m_app = std::move(app); }

// Cast afresh on each call, so replacing the store leaves no cached pointer to update.
SqliteKeyValueStore* Services::diskStore() const { return dynamic_cast<SqliteKeyValueStore*>(m_store.get()); }

void Services::endOfFrame() {
    double now = m_time.realtimeSinceStartup;
    // A refused save waits in memory; try it again now and then, without waiting for the file.
    if (SqliteKeyValueStore* disk = diskStore(); disk && disk->waiting() && now >= m_nextSaveRetry) {
        // Set before the attempt, so a save refused again also waits its turn: a try at 12.3 s
        // allows the next from 13.3 s. The start value of 0 lets the first retry run at once.
        m_nextSaveRetry = now + kSaveRetrySeconds;
        disk->save();
    }
    // One clock reading serves all deliveries of the frame, so they agree on what is due.
    m_ads->deliver(now);
    m_remoteConfig->deliver(now);
    m_app->deliver(now);
    if (m_localProgression) m_localProgression->deliver(now);
}

nlohmann::ordered_json Services::storeReport() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Goes through store(), so asking for the report can open the data directory.
    for (auto& [key, value] : store().entries()) {
        if (auto* i = std::get_if<int32_t>(&value)) out[key] = *i;
        // Through its shortest text, so 0.1f reads 0.1 rather than 0.10000000149011612.
        else if (auto* f = std::get_if<float>(&value))
            out[key] = std::stod(storeValueText(*f));
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

nlohmann::ordered_json Services::urlsOpenedReport() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const std::string& url : m_app->urlsOpened())
        out.push_back(url);
    return out;
}

// The shorthands below share this check, so they may be called only between the construction and
// the destruction of a Services.
static Services& running() {
    ENG_ASSERT(s_live, "no services exist: create the engine context first");
    return *s_live;
}
KeyValueStore& store() { return running().store(); }
AdMediation& ads() { return running().ads(); }
ProgressionAnalytics& progressionAnalytics() { return running().progressionAnalytics(); }
EventAnalytics& eventAnalytics() { return running().eventAnalytics(); }
RemoteConfigService& remoteConfig() { return running().remoteConfig(); }
AppServices& appServices() { return running().app(); }

} // namespace eng
