#pragma once
// Tests the pointer against interface rectangles on a screen-space canvas, where world corners
// are screen pixels.
namespace eng {
class RectTransform;
}

namespace tb {

struct InterfaceRectHelper {
    // The box from the rectangle's bottom-left world corner to its top-right one holds the
    // pointer (left and bottom edges included, right and top excluded).
    static bool hitsMouse(const eng::RectTransform* rect);
};

} // namespace tb
