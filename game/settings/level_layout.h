#pragma once
// The root of a level layout as the level set-up sees it: the settings build a copy of a template
// and mark it as the run's. The layout's own component (LevelObject) derives from it and holds the
// play modes and the waves.
#include "engine/scene/component.h"

namespace tb {

class LevelLayout : public eng::Component {
public:
    // Set by the level set-up on the layout it built; a layout without it switches itself off
    // whenever it becomes active (layouts left in the scene by the editor).
    bool isRuntime = false;
};

} // namespace tb
