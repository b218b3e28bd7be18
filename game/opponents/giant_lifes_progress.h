#pragma once
// The giants' lives bar of the heads-up display: as wide as the giant has lives, split by a mark
// per run into equal stretches, its fill easing towards the lives left.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"
#include "game/characters/giant_data.h"

namespace tb {

class GiantLifesProgress : public eng::Component {
public:
    eng::Ref<eng::Image> fillUnder; // the background, kept its margin around the fill
    eng::Ref<eng::Image> fillImage;
    eng::Ref<eng::Image> delimiter; // template of a mark between two runs
    float perHitWidth = 30;         // interface units per life
    float fillSpeedPercSec = 70;    // percent of the bar per second
    float targetCoef = 1;
    float curCoef = 1;

    // Sizes the bar for the giant's lives and places a mark after every run's lives.
    void init(const GiantData& giantConfig);
    // Aims the fill at `perc` percent (clamped to 0..100); with `force` it shows it at once.
    void setPerc(float perc, bool force);
    void updateFill();

    void update() override;
    static void reflect(eng::ComponentReflector& r);
};

} // namespace tb
