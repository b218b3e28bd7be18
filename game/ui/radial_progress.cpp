/*
 * Turns a percentage into the image's fill fraction, so 25 becomes 0.25, and does nothing without
 * an image.
 */
#include "game/ui/radial_progress.h"
#include "engine/content/reflection.h"
#include "engine/ui/image.h"

namespace tb {

ENG_COMPONENT(RadialProgress, 0);

void RadialProgress::reflect(eng::ComponentReflector& r) { r.field("barObject", &RadialProgress::barObject); }

void RadialProgress::setProgress(float percent) {
    if (barObject) barObject->setFillAmount(percent / 100);
}

} // namespace tb
