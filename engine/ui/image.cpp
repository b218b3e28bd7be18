/*
 * Decides which part of an image its fill shows. linearFillUv describes straight fills as a
 * rectangle; fillContains tests a point against that rectangle, or against a swept angle for
 * radial fills. Both clamp `fillAmount` themselves, because the public field can be written
 * without setFillAmount.
 */
#include "engine/ui/image.h"
#include "engine/ui/ui_order.h"
#include <cmath>

namespace eng {

ENG_COMPONENT(Image, kUiExecutionOrder);

void Image::setFillAmount(float amount) { fillAmount = clamp01(amount); }

Rect Image::linearFillUv() const {
    float f = clamp01(fillAmount);
    switch (fillMethod) {
    case FillMethod::Horizontal:
        // Right at 0.25 gives x from 0.75 to 1; an origin other than Right fills from the left.
        return fillOrigin == FillOrigin::Right ? Rect(1 - f, 0, f, 1) : Rect(0, 0, f, 1);
    case FillMethod::Vertical:
        return fillOrigin == FillOrigin::Top ? Rect(0, 1 - f, 1, f) : Rect(0, 0, 1, f);
    case FillMethod::None:
    case FillMethod::Radial360:
        break;
    }
    return {0, 0, 1, 1};
}

bool Image::fillContains(Vec2 uv) const {
    float f = clamp01(fillAmount);
    if (fillMethod == FillMethod::None) return true;
    // The edge tests below are inclusive, so an empty fill would otherwise still contain its
    // starting edge.
    if (f <= 0) return false;
    if (fillMethod != FillMethod::Radial360) {
        Rect r = linearFillUv();
        return uv.x >= r.x && uv.x <= r.x + r.width && uv.y >= r.y && uv.y <= r.y + r.height;
    }
    if (f >= 1) return true;
    Vec2 p = uv - Vec2(0.5f, 0.5f);
    // The centre has no direction, so it counts as inside.
    if (p.sqrLength() < 1e-12f) return true;
    Vec2 start;
    switch (fillOrigin) {
    case FillOrigin::Bottom:
        start = {0, -1};
        break;
    case FillOrigin::Right:
        start = {1, 0};
        break;
    case FillOrigin::Top:
        start = {0, 1};
        break;
    case FillOrigin::Left:
        start = {-1, 0};
        break;
    }
    // Counter-clockwise angle from the start direction to p, in [0, 360).
    float ccw = std::atan2(start.x * p.y - start.y * p.x, Vec2::dot(start, p)) * kRad2Deg;
    if (ccw < 0) ccw += 360;
    // From Top, a point straight right has ccw 270, so clockwise it is swept at 90 and shows from
    // 0.25. Without the zero case the starting ray would count as 360.
    float swept = fillClockwise ? (ccw == 0 ? 0 : 360 - ccw) : ccw;
    return swept <= f * 360;
}

void Image::reflect(ComponentReflector& r) {
    Graphic::reflect(r);
    r.field("shape", &Image::shape)
        .field("cornerRadius", &Image::cornerRadius)
        .field("ringThickness", &Image::ringThickness)
        .field("icon", &Image::icon)
        .field("texture", &Image::texture)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount)
        .field("fillClockwise", &Image::fillClockwise);
}

} // namespace eng
