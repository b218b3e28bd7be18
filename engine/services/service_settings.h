#pragma once
// How the local services behave on this machine. Settings come, later ones winning, from the
// constructor defaults below, the content's services.json, the data directory's services.json and
// the headless script's "set" action. Files hold one flat object of the same names a script sets:
//
//   ads.consent                      "unknown" | "applies" | "doesNotApply" (reported at initialise)
//   ads.initLatency                  seconds from initialise() to its callback
//   ads.<kind>.fill                  bool: an advert is served (kind: interstitial, rewarded, banner)
//   ads.<kind>.loadLatency           seconds from a load to its loaded / load-failed callback
//   ads.<kind>.loadFailureRate       0..1: share of filled loads that fail anyway
//   ads.<kind>.loadFailureCode       error code of those failures (no fill reports 204)
//   ads.banner.refresh               seconds between banner reloads once loaded; 0: never
//   ads.<fullscreen>.displayFailure  bool: show() fails to display (fullscreen: interstitial, rewarded)
//   ads.<fullscreen>.displayFailureCode
//   ads.<fullscreen>.duration        seconds an advert runs (to the reward for rewarded ones)
//   ads.<fullscreen>.clickAt         seconds into the advert the player clicks it; negative: never
//   ads.rewarded.watch               bool: the player watches to the reward (false: closes early)
//   ads.rewarded.closeAfter          seconds into the advert the player closes it when not watching
//   app.reachability                 "none" | "carrier" | "localArea"
//   app.screenWidth, app.screenHeight, app.dpi   numbers >= 0 override the window's; null: the window's
//   app.isPhone                      bool
#include "engine/core/json_fwd.h"
#include "engine/core/schema_fwd.h"
#include "engine/services/ad_mediation.h"
#include <optional>
#include <string>
#include <vector>

namespace eng {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct AdKindBehaviour {
    bool fill = true;
    double loadLatency = 0.5;
    double loadFailureRate = 0;
    int loadFailureCode = -1000;
    bool displayFailure = false;
    int displayFailureCode = -1;
    double duration = 5;
    double clickAt = -1;
};

struct AdBehaviour {
    ConsentDialogState consent = ConsentDialogState::DoesNotApply;
    double initLatency = 0.1;
    AdKindBehaviour interstitial;
    AdKindBehaviour rewarded{.duration = 10};
    AdKindBehaviour banner{.loadLatency = 1};
    double bannerRefresh = 0;
    bool rewardedWatch = true;
    double rewardedCloseAfter = 2;

    const AdKindBehaviour& of(AdKind kind) const {
        return kind == AdKind::Interstitial ? interstitial : kind == AdKind::Rewarded ? rewarded : banner;
    }
};

struct AppBehaviour {
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::optional<double> screenWidth, screenHeight, dpi; // empty: the window's
    bool isPhone = false;
};

// A reflection record whose fields are the settings by their dotted names, checked as content is.
struct ServiceSettings {
    AdBehaviour ads;
    AppBehaviour app;

    static void reflect(Reflector<ServiceSettings>& r);
    // Checks a value for a setting without applying it; false with the reason.
    static bool check(const std::string& name, const Json& value, std::string& error);
    // Applies a value; false (and nothing changed) when the name or value is bad.
    bool apply(const std::string& name, const Json& value, std::string& error);
    // Applies a settings file. A missing file is fine; a broken one adds errors naming the file, the
    // setting and what it takes, and then nothing of it is applied.
    bool applyFile(const std::string& path, const std::string& shownName, std::vector<std::string>& errors);
};

} // namespace eng
