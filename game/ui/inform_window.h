#pragma once
// A short notice that pops up once when asked for by its identifier ("CriticalHitWindow"): it
// stretches in, stays a second, squashes out and switches itself off. Windows register under their
// identifier when created; the first one of an identifier wins, a later one stays as it is and is
// not reachable by identifier.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <string>
#include <vector>

namespace tb {

class InformWindow : public eng::Component {
public:
    // The registry, two parallel lists in registration order.
    static std::vector<eng::Ref<InformWindow>>& currentInformWindows() { return *s_currentInformWindows; }
    static std::vector<std::string>& currentInformIDs() { return *s_currentInformIDs; }

    std::string activationID;
    bool isShowing = false; // shown once while it exists

    // Shows the window registered under `activationID`, if any.
    static void ShowInformByID(const std::string& activationID);
    // At most once while the window exists.
    virtual void show();

    void awake() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    static inline PerRun<std::vector<eng::Ref<InformWindow>>> s_currentInformWindows;
    static inline PerRun<std::vector<std::string>> s_currentInformIDs;
};

} // namespace tb
