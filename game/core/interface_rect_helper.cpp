#include "game/core/interface_rect_helper.h"
#include "engine/loop/engine.h"
#include "engine/ui/rect_transform.h"

namespace tb {

namespace {
// Reused by every call: the per-frame checks of the heads-up display allocate nothing.
eng::Vec3 s_corners[4];
eng::Rect s_box;
} // namespace

bool InterfaceRectHelper::hitsMouse(const eng::RectTransform* rect) {
    if (!rect) return false;
    rect->getWorldCorners(s_corners);
    s_box = eng::Rect(s_corners[0].x, s_corners[0].y, s_corners[2].x - s_corners[0].x,
                      s_corners[2].y - s_corners[0].y);
    return s_box.contains(eng::input().pointerPosition());
}

} // namespace tb
