/*
 * Turns a giant's hit counts into the pixel layout of its lives bar and moves the fill a little
 * each frame. init does the layout once the giant's data is known; after that setPerc only sets
 * targetCoef, and update walks curCoef towards it and hands the result to the image through
 * updateFill. Both coefficients are fractions of the bar from 0 to 1, while callers speak in
 * percent.
 */
#include "game/opponents/giant_lifes_progress.h"
#include "engine/content/reflection.h"
#include "engine/content/instantiate.h"
#include "engine/loop/engine.h"
#include "engine/ui/rect_transform.h"
#include <algorithm>

namespace tb {

ENG_COMPONENT(GiantLifesProgress, 0);

void GiantLifesProgress::reflect(eng::ComponentReflector& r) {
    r.field("fillUnder", &GiantLifesProgress::fillUnder)
        .field("fillImage", &GiantLifesProgress::fillImage)
        .field("delimiter", &GiantLifesProgress::delimiter)
        .field("perHitWidth", &GiantLifesProgress::perHitWidth)
        .atLeast(0)
        .field("fillSpeedPercSec", &GiantLifesProgress::fillSpeedPercSec)
        .atLeast(0);
}

void GiantLifesProgress::init(const GiantData& giantConfig) {
    if (delimiter) delimiter->object()->setActive(false);
    auto* fill = fillImage ? fillImage->getComponent<eng::RectTransform>() : nullptr;
    auto* under = fillUnder ? fillUnder->getComponent<eng::RectTransform>() : nullptr;
    if (!fill) return;
    // 3 hits per run, 2 moves and 30 units per hit give 3 * 3 * 30 = 270, with marks 90 and 180
    // from the left edge.
    const float total = giantConfig.numHitsToMove * float(giantConfig.numMovesToDie + 1) * perHitWidth;
    // Read before the resize, since the background's margin is its width less the old fill: 100
    // over 90 becomes 280 over 270.
    const float oldFill = fill->size().x;
    fill->setSizeWithCurrentAnchors(eng::RectAxis::Horizontal, total);
    if (under) under->setSizeWithCurrentAnchors(eng::RectAxis::Horizontal, under->size().x - oldFill + total);
    if (!delimiter) return;
    const float x0 = fill->transform().localPosition().x;
    const float left = x0 - total * fill->anchorMin().x;
    eng::SceneObject* mark = delimiter->object();
    eng::Transform* parent = mark->transform().parent();
    for (int i = 1; i <= giantConfig.numMovesToDie; ++i) {
        eng::SceneObject* m = eng::instantiate(mark, parent);
        m->setActive(true);
        eng::Vec3 p = m->transform().localPosition();
        p.x = left + giantConfig.numHitsToMove * float(i) * perHitWidth;
        m->transform().setLocalPosition(p);
    }
}

void GiantLifesProgress::setPerc(float perc, bool force) {
    targetCoef = std::clamp(perc, 0.0f, 100.0f) / 100;
    if (!force) return;
    curCoef = targetCoef;
    updateFill();
}

void GiantLifesProgress::update() {
    if (curCoef == targetCoef) return;
    const float step = eng::time().deltaTime * fillSpeedPercSec / 100;
    const float left = targetCoef - curCoef;
    // Landing exactly on the target prevents overshoot and lets the equality test above stop the
    // updates.
    if (step > std::fabs(left))
        curCoef = targetCoef;
    else
        curCoef += left > 0 ? step : -step;
    updateFill();
}

void GiantLifesProgress::updateFill() {
    if (eng::Image* f = fillImage.get()) f->setFillAmount(curCoef);
}

} // namespace tb
