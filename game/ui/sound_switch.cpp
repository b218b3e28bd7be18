#include "game/ui/sound_switch.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "game/core/scene_object_helper.h"
#include "game/ui/click_animation.h"

namespace tb {

ENG_COMPONENT(SoundSwitch, 0);

bool SoundSwitch::IsSoundOn() { return eng::store().getInt(kSoundOnKey, 1) != 0; }

void SoundSwitch::SetSoundOn(bool on) {
    eng::store().setInt(kSoundOnKey, on ? 1 : 0);
    eng::store().save();
    eng::audio().setEnabled(on);
}

void SoundSwitch::awake() {
    eng::audio().setEnabled(IsSoundOn());
    offMark.reset(SceneObjectHelper::getChildByName(object(), "Off"));
    if (auto* button = object()->getComponent<eng::Button>()) {
        eng::Ref<SoundSwitch> self(this);
        button->onClick.addListener([self] {
            if (SoundSwitch* s = self.get()) s->onClick();
        });
    }
    show();
}

void SoundSwitch::onClick() {
    SetSoundOn(!IsSoundOn());
    // Taps during a running pulse still switch the sound; they just do not start a second pulse on
    // top of it.
    show();
    // The pulse's tap is heard only when the switch turned the sound on.
    if (!eng::tweens().isTweening(object())) playClickAnimation(transform(), {});
}

void SoundSwitch::show() {
    if (eng::SceneObject* off = offMark.get()) off->setActive(!IsSoundOn());
}

} // namespace tb
