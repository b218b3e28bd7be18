#pragma once
// The on-screen joystick: a base and a knob that appear where the finger goes down. While the
// finger is held the knob follows it within `range` times the base's width; past that a free
// joystick drags its base along behind the finger. `direction` is the unit vector from base to
// knob in screen x and y (zero at rest), `speedCoef()` how far the knob is pushed (0..1).
#include "engine/core/schema_fwd.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace tb {

class Joystick : public eng::Component {
public:
    // Authored.
    eng::Ref<eng::RectTransform> center; // the base
    eng::Ref<eng::RectTransform> knob;
    float range = 0.5f;         // knob travel as a fraction of the base's width
    bool fixedJoystick = false; // the base stays where the finger went down

    // Run-time.
    eng::Vec2 direction;
    eng::Vec2 startPos; // where the finger went down ("start"; the name is taken by the start hook)

    // Below this fraction of its travel the knob counts as at rest.
    static constexpr float kDeadZone = 0.15f;

    void ShowHide(bool show);
    void reset();
    float speedCoef() const;
    // Knob travel in screen pixels.
    float maxKnobOffset() const;

    void start() override;
    void update() override;
    static void reflect(eng::ComponentReflector& r);
};

} // namespace tb
