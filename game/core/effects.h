#pragma once
// The level's show of what happens: sparks and a flash where a throw lands on a fighter, a burst
// where one goes down, the splinters of a breaking crate, a ring where the hero grows and confetti
// on a win. Each kind is a few effect templates played once at a point and dropped once their
// particles are gone (no timer or tween of the game's is added for it). The templates are
// visual-only, so nothing here touches play or the game's random stream; asks are played in the
// late update, out of physics callbacks and other components' updates. A scene without the
// component, or a kind without its template, shows nothing for it.
#include "engine/core/schema_fwd.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "game/core/game_run.h"
#include <utility>
#include <vector>

namespace tb {

class Effects : public eng::Component {
public:
    enum class Kind { Hit, Kill, CrateBreak, Grow, Win };

    // Each kind plays its templates together; every template is one object without children (a
    // small tree made in the middle of play has been seen to nudge resting compound bodies).
    using Templates = std::vector<eng::Ref<eng::SceneObject>>;
    Templates hit;
    Templates kill;
    Templates crateBreak;
    Templates grow;
    Templates win;

    static void reflect(eng::ComponentReflector& r);
    void awake() override;
    void lateUpdate() override;

    // Asks for the kind's effect at `position` in the live scene's effects, if any.
    static void Play(Kind kind, eng::Vec3 position);

private:
    std::vector<std::pair<Kind, eng::Vec3>> m_asked;
    std::vector<eng::Ref<eng::SceneObject>> m_playing;
    static inline PerRun<eng::Ref<Effects>> s_current;
};

} // namespace tb
