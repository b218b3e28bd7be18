#pragma once
// Over every building site not built yet, the wood it needs against the wood on the hero's back
// ("WOOD 4/10"), following the site on screen; a site's label goes once it is built. The labels are
// copies of `labelTemplate` (a visual-only text under the canvas), made at the first frame.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include <vector>

namespace tb {

class Tower;

class BuildSiteLabels : public eng::Component {
public:
    eng::Ref<eng::SceneObject> labelTemplate;
    float height = 2.6f; // above the site's foot, in metres

    static void reflect(eng::ComponentReflector& r);
    void start() override;
    void lateUpdate() override;

private:
    struct Label {
        eng::Ref<Tower> site;
        eng::Ref<eng::SceneObject> label;
        int shownWood = -1;
    };
    std::vector<Label> m_labels;
};

} // namespace tb
