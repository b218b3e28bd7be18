#pragma once
// The level bar of the level scene: the current and the next level number at the bar's ends and an
// icon placed along the bar by the level's completion. Its parts are direct children: "Level1TXT"
// and "Level2TXT" (texts), "ProgressLine" (the bar), "ProgressIcon" (the moving icon), and the
// optional markers "ProgressIconLeftPos" and "ProgressIconRightPos" of the icon's travel (without
// them the icon travels over the bar's own width).
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"

namespace eng {
class Text;
}

namespace tb {

class LevelProgressBar : public eng::Component {
public:
    eng::Ref<eng::Text> leve1TF;
    eng::Ref<eng::Text> leve2TF;
    eng::Ref<eng::SceneObject> progressLine;
    eng::Ref<eng::SceneObject> progressIcon;
    float progressIconMinX = 0; // the icon's local x at no completion
    float progressIconMaxX = 0; // and at full completion

    void start() override;
    void update() override;
};

} // namespace tb
