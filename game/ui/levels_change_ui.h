#pragma once
// The testers' level switcher: its direct children "MinusLevelBtn" and "PlusLevelBtn" jump to the
// next and to the previous level (the minus button goes forward, the plus button back; never below
// level 1). While it is in the scene, winning does not advance the level.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"

namespace tb {

class LevelsChangeUI : public eng::Component {
public:
    void start() override;
};

} // namespace tb
