/*
 * Simulates adverts without a network: requests become closures with a due time, and callers learn
 * the outcome when deliver() runs them and they emit the signals in m_events. Loading, showing and
 * banner refresh all go through schedule(), so no signal is emitted inside the call that asked for
 * it. m_units remembers which interstitial and rewarded units are loading or loaded, m_showing
 * holds the one full-screen advert and m_banner the one banner. A unit must be loaded after
 * initialisation has completed, and show() uses up what was loaded.
 */
#include "engine/services/local_ad_mediation.h"
#include "engine/core/log.h"
#include <algorithm>

namespace eng {

const char* adKindName(AdKind kind) {
    switch (kind) {
    case AdKind::Interstitial:
        return "interstitial";
    case AdKind::Rewarded:
        return "rewarded";
    case AdKind::Banner:
        return "banner";
    }
    return "?";
}

// The settings are held by reference, so `behaviour` must outlive this object. The same seed
// repeats the same draws for load failures.
LocalAdMediation::LocalAdMediation(const AdBehaviour& behaviour, std::function<double()> now, uint64_t seed)
    : m_behaviour(behaviour), m_now(std::move(now)), m_random(seed ^ 0xad5eedull) {}

// The growing sequence number breaks ties in deliver(), so entries due at the same moment run in
// the order they were scheduled. show() relies on this to put the reward before the close.
void LocalAdMediation::schedule(double due, std::function<void()> fire, uint64_t showing, bool cancellable) {
    m_pending.push_back({due, ++m_seq, showing, cancellable, std::move(fire)});
}

void LocalAdMediation::deliver(double realtime) {
    // Only what was pending when delivery began: a handler's new requests wait for the next frame.
    const uint64_t lastSeq = m_seq;
    // Searches afresh each round because a handler may add entries or, through
    // closeFullScreenAd(), remove some. With entries due at 3, 1 and 1 and a realtime of 2, the
    // two at 1 run in scheduling order and the one at 3 stays.
    for (;;) {
        auto best = m_pending.end();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->seq > lastSeq || it->due > realtime + 1e-9) continue;
            if (best == m_pending.end() || it->due < best->due ||
                (it->due == best->due && it->seq < best->seq))
                best = it;
        }
        if (best == m_pending.end()) return;
        // Moved out and erased before the call, since a handler that schedules something would
        // invalidate the iterator.
        std::function<void()> fire = std::move(best->fire);
        m_pending.erase(best);
        fire();
    }
}

void LocalAdMediation::initialize() {
    if (m_initializing || m_initialized) {
        log::warning("ads: initialise called again; ignored");
        return;
    }
    if (m_sdkKey.empty()) log::warning("ads: initialising without a service key");
    m_initializing = true;
    // Consent is copied now, so a change during the latency does not alter what handlers receive.
    AdSdkConfiguration config{m_behaviour.consent};
    schedule(m_now() + m_behaviour.initLatency, [this, config] {
        // Both flags change before the signal, so a handler can start loading at once.
        m_initializing = false;
        m_initialized = true;
        log::info("ads: initialised");
        m_events.initialized.emit(config);
    });
}

void LocalAdMediation::showMediationDebugger() {
    ++m_debuggerShown;
    log::info("ads: mediation debugger requested (the local service has no networks to show)");
}

bool LocalAdMediation::ready(AdKind kind, const std::string& unit) const {
    auto it = m_units.find({kind, unit});
    return it != m_units.end() && it->second.loaded;
}

// Decides the outcome now and reports it after the load latency. A load requested before
// initialisation has completed therefore fails even if the service becomes ready in the meantime.
void LocalAdMediation::load(AdKind kind, const std::string& unit) {
    Unit& u = m_units[{kind, unit}];
    if (u.loading || u.loaded) return; // one advert per unit at a time
    const AdKindBehaviour& b = m_behaviour.of(kind);
    AdErrorInfo error;
    // A random number is drawn only for a rate strictly between 0 and 1, and only when the earlier
    // tests pass. At a rate of 0.25 a draw of 0.1 fails and a draw of 0.25 loads.
    if (!m_initialized) {
        error = {AdError::NotInitialised, "the service is not initialised"};
    } else if (!b.fill) {
        error = {AdError::NoFill, "no fill"};
    } else if (b.loadFailureRate >= 1 || (b.loadFailureRate > 0 && m_random.value() < b.loadFailureRate)) {
        error = {b.loadFailureCode, "load failed"};
    }
    u.loading = true;
    schedule(m_now() + b.loadLatency, [this, kind, unit, error] {
        Unit& u = m_units[{kind, unit}];
        // Cleared before either signal, so a load-failed handler can request the same unit again.
        u.loading = false;
        if (error.code != 0) {
            log::info("ads: %s %s failed to load (%d: %s)", adKindName(kind), unit.c_str(), error.code,
                      error.message.c_str());
            auto& signal =
                kind == AdKind::Interstitial ? m_events.interstitialLoadFailed : m_events.rewardedLoadFailed;
            signal.emit(unit, error);
            return;
        }
        u.loaded = true;
        log::info("ads: %s %s loaded", adKindName(kind), unit.c_str());
        auto& signal = kind == AdKind::Interstitial ? m_events.interstitialLoaded : m_events.rewardedLoaded;
        signal.emit(AdInfo{unit, kind});
    });
}

// Goes through the queue although nothing delays it, so the caller of show() hears of the failure
// from deliver(), as with other outcomes.
void LocalAdMediation::displayFailed(AdKind kind, const std::string& unit, int code,
                                     const std::string& message) {
    schedule(m_now(), [this, kind, unit, code, message] {
        log::info("ads: %s %s failed to display (%d: %s)", adKindName(kind), unit.c_str(), code,
                  message.c_str());
        auto& signal = kind == AdKind::Interstitial ? m_events.interstitialDisplayFailed
                                                    : m_events.rewardedDisplayFailed;
        signal.emit(AdInfo{unit, kind}, AdErrorInfo{code, message});
    });
}

// Schedules the advert's whole course up front: displayed, perhaps clicked, perhaps rewarded, then
// hidden. A refusal because another advert is showing leaves a loaded unit loaded.
void LocalAdMediation::show(AdKind kind, const std::string& unit) {
    if (m_showing) return displayFailed(kind, unit, AdError::AlreadyShowing, "another advert is on screen");
    if (!ready(kind, unit)) return displayFailed(kind, unit, AdError::NotReady, "no advert loaded");
    // Used up before the display failure test, so an advert that fails to display must be loaded
    // again.
    m_units[{kind, unit}].loaded = false;
    const AdKindBehaviour& b = m_behaviour.of(kind);
    if (b.displayFailure) return displayFailed(kind, unit, b.displayFailureCode, "display failed");

    double t = m_now();
    Showing s{++m_lastShowing, kind, unit, t, b.duration, false};
    m_showing = s;
    AdInfo info{unit, kind};
    // Not cancellable: if the advert is closed before the next delivery, displayed is still
    // reported, ahead of hidden.
    schedule(
        t,
        [this, info] {
            log::info("ads: %s %s displayed", adKindName(info.kind), info.adUnitId.c_str());
            (info.kind == AdKind::Interstitial ? m_events.interstitialDisplayed : m_events.rewardedDisplayed)
                .emit(info);
        },
        s.id, false);

    bool watches = kind == AdKind::Interstitial || m_behaviour.rewardedWatch;
    // Shown at 10 with a duration of 30 and clickAt 5, a watched advert is clicked at 15 and ends
    // at 40. A rewarded one that is not watched and closes after 3 ends at 13, so the click at 15
    // is not scheduled and no reward is granted.
    double end = t + (watches ? b.duration : m_behaviour.rewardedCloseAfter);
    if (b.clickAt >= 0 && t + b.clickAt <= end) {
        schedule(
            t + b.clickAt,
            [this, info] {
                log::info("ads: %s %s clicked", adKindName(info.kind), info.adUnitId.c_str());
                (info.kind == AdKind::Interstitial ? m_events.interstitialClicked : m_events.rewardedClicked)
                    .emit(info);
            },
            s.id, true);
    }
    if (kind == AdKind::Rewarded && watches) {
        schedule(
            end,
            [this, info, id = s.id] {
                if (m_showing && m_showing->id == id) m_showing->rewardGranted = true;
                log::info("ads: rewarded %s granted its reward", info.adUnitId.c_str());
                m_events.rewardedReceivedReward.emit(AdReward{"reward", 1}, info);
            },
            s.id, true);
    }
    schedule(
        end, [this, id = s.id] { hidden(id); }, s.id, true);
}

// The id check keeps a leftover close of an earlier advert from ending its successor.
void LocalAdMediation::hidden(uint64_t showingId) {
    if (!m_showing || m_showing->id != showingId) return;
    AdInfo info{m_showing->unit, m_showing->kind};
    // Reset before the signal, so a handler can show another advert at once; what the signal needs
    // was copied first.
    m_showing.reset();
    log::info("ads: %s %s closed", adKindName(info.kind), info.adUnitId.c_str());
    (info.kind == AdKind::Interstitial ? m_events.interstitialHidden : m_events.rewardedHidden).emit(info);
}

void LocalAdMediation::closeFullScreenAd() {
    if (!m_showing) return;
    uint64_t id = m_showing->id;
    // Drops the click, reward and regular close still waiting; a reward already delivered stands.
    // A second call before delivery queues another close, which hidden() ignores once the first
    // has run.
    std::erase_if(m_pending, [id](const Pending& p) { return p.showing == id && p.cancellable; });
    schedule(
        m_now(), [this, id] { hidden(id); }, id, false);
}

std::optional<FullScreenAdState> LocalAdMediation::fullScreenAd() const {
    if (!m_showing) return std::nullopt;
    // Started at 10 with a duration of 30, an advert reports 15 elapsed and 15 left at 25. The
    // time left counts against the full duration even when a rewarded advert will close sooner.
    double elapsed = std::max(0.0, m_now() - m_showing->start);
    return FullScreenAdState{m_showing->kind, m_showing->unit, elapsed, m_showing->duration,
                             std::max(0.0, m_showing->duration - elapsed)};
}

// A second create is ignored, even for the same unit. Loading starts here and does not wait for
// showBanner().
void LocalAdMediation::createBanner(const std::string& adUnitId, BannerPosition position) {
    if (m_banner) {
        log::warning("ads: banner %s already created; ignored", m_banner->adUnitId.c_str());
        return;
    }
    BannerState b;
    b.adUnitId = adUnitId;
    b.position = position;
    m_banner = b;
    loadBanner();
}

void LocalAdMediation::loadBanner() {
    const AdKindBehaviour& b = m_behaviour.banner;
    AdErrorInfo error;
    if (!m_initialized)
        error = {AdError::NotInitialised, "the service is not initialised"};
    else if (!b.fill)
        error = {AdError::NoFill, "no fill"};
    else if (b.loadFailureRate >= 1 || (b.loadFailureRate > 0 && m_random.value() < b.loadFailureRate))
        error = {b.loadFailureCode, "load failed"};
    schedule(m_now() + b.loadLatency, [this, error] {
        if (!m_banner) return;
        std::string unit = m_banner->adUnitId;
        if (error.code != 0) {
            log::info("ads: banner %s failed to load (%d: %s)", unit.c_str(), error.code,
                      error.message.c_str());
            m_events.bannerLoadFailed.emit(unit, error);
        } else {
            m_banner->loaded = true;
            log::info("ads: banner %s loaded", unit.c_str());
            m_events.bannerLoaded.emit(AdInfo{unit, AdKind::Banner});
        }
        // A banner keeps itself filled: it reloads (or retries) on its refresh period.
        if (m_behaviour.bannerRefresh > 0) {
            // The latency is subtracted so that the period runs from request to request: with a
            // refresh of 30 and a latency of 1, a request at 0 is answered at 1 and repeated at
            // 30. A latency above the period gives a wait of 0, and the next request then runs in
            // a later delivery.
            schedule(m_now() + std::max(0.0, m_behaviour.bannerRefresh - m_behaviour.banner.loadLatency),
                     [this] { loadBanner(); });
        }
    });
}

// A true result also means that `banner` holds a value, so the callers below may dereference it.
static bool bannerMatches(const std::optional<BannerState>& banner, const std::string& unit,
                          const char* what) {
    if (banner && banner->adUnitId == unit) return true;
    log::warning("ads: %s for banner %s, which was not created; ignored", what, unit.c_str());
    return false;
}

void LocalAdMediation::setBannerBackgroundColor(const std::string& adUnitId, Color color) {
    if (bannerMatches(m_banner, adUnitId, "background colour")) m_banner->backgroundColor = color;
}
void LocalAdMediation::showBanner(const std::string& adUnitId) {
    if (bannerMatches(m_banner, adUnitId, "show")) m_banner->visible = true;
}
void LocalAdMediation::hideBanner(const std::string& adUnitId) {
    if (bannerMatches(m_banner, adUnitId, "hide")) m_banner->visible = false;
}

} // namespace eng
