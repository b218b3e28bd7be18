#pragma once
// The speaker button of the heads-up display: a tap switches every sound of the game on or off.
// The choice is saved under "SoundOn" (1 on, 0 off; on when never chosen) and applied again at
// every scene load and launch. A child named "Off" shows while the sound is off.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"

namespace tb {

class SoundSwitch : public eng::Component {
public:
    static constexpr const char* kSoundOnKey = "SoundOn";

    // The saved choice.
    static bool IsSoundOn();
    // Saves the choice and applies it to the sound service.
    static void SetSoundOn(bool on);

    void awake() override;
    void onClick();

private:
    void show();
    eng::Ref<eng::SceneObject> offMark;
};

} // namespace tb
