#pragma once
// The testers' panel of the A/B tests: it shows the player's group and the analytics build
// version, and its buttons wipe the saves ("ClearBtn") or move to the next group ("ChangeTestBtn").
// The text is the last text below the panel whose name begins with "VersionNameTF".
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include <string>

namespace eng {
class Text;
}

namespace tb {

class ABTestDebug : public eng::Component {
public:
    eng::Ref<eng::Text> versionText;

    // Two lines: "ABTestID = <group>" and the analytics build version.
    static std::string panelText();
    void onClearClick();
    void onChangeTestClick();

    void start() override;
    void update() override;
};

} // namespace tb
