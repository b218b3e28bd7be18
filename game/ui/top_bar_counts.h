#pragma once
// The top bar's counts and labels: the opponents still standing ("3 LEFT"); in a level with waves,
// the wave under way ("WAVE 2/3", its plate hidden in a level without waves); and the giant's
// lives bar's name, shown on the bar while the bar shows (drawn over the bar and its marks). Shown only; the
// texts change when their numbers do.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace tb {

class TopBarCounts : public eng::Component {
public:
    eng::Ref<eng::Text> enemiesTF;
    eng::Ref<eng::Text> waveTF;
    eng::Ref<eng::SceneObject> wavePlate;
    eng::Ref<eng::SceneObject> giantBar; // the bar's background, which the name is centred on
    eng::Ref<eng::SceneObject> giantLabel;

    static void reflect(eng::ComponentReflector& r);
    void update() override;

private:
    int m_shownEnemies = -1;
    int m_shownWave = -1;
};

} // namespace tb
