#pragma once
// What the level flow and the heads-up display ask of the advert service.
//
// Seam (adverts): the ads manager of the adverts issue implements this and installs itself with
// AdService::install() while it is the live manager; until then no advert service is active and
// every request answers "not shown".
#include <functional>
#include <string>

namespace tb {

enum class AdResult { Shown, NotShown, Failed };

class AdService {
public:
    virtual ~AdService() = default;
    virtual bool isRewardedReady() = 0;
    // Shows an interstitial at `placement`. The end callback runs whether or not an advert is shown.
    virtual AdResult showInterstitial(const std::string& placement, std::function<void()> onEnd) = 0;
    // Shows a rewarded advert; the callback gets true when the reward was earned.
    virtual void showRewarded(const std::string& placement, std::function<void(bool rewarded)> onDone) = 0;

    // The active service, or null.
    static AdService* active() { return s_active; }
    static void install(AdService* service) { s_active = service; }

private:
    static inline AdService* s_active = nullptr;
};

} // namespace tb
