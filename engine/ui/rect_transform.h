#pragma once
// The rectangle of an interface element, laid out inside its parent's rectangle.
//
// The object's Transform stays the truth for where the element is: its local position is the
// pivot's place in the parent's rectangle space (origin at the parent's pivot), and its local
// rotation and scale turn and scale the rectangle, so position, scale and rotation tweens all
// show. The anchored position is derived from it:
//   anchor reference = the point between the anchors, at this element's pivot ratio
//   local position.xy = anchor reference + anchored position
// When a parent's rectangle changes size (a new screen size, a new size delta), children keep
// their anchored positions, so elements stay pinned to their anchors.
//
// Content fields: anchorMin, anchorMax, pivot, sizeDelta, and optionally anchoredPosition or
// offsetMin / offsetMax, applied once every object of the file exists (they need the parent).
#include "engine/content/reflection.h"
#include "engine/math/geometry.h"
#include "engine/scene/component.h"
#include <vector>

namespace eng {

class Canvas;

enum class RectAxis { Horizontal, Vertical };

class RectTransform final : public Component {
public:
    Vec2 anchorMin() const { return m_anchorMin; }
    Vec2 anchorMax() const { return m_anchorMax; }
    Vec2 pivot() const { return m_pivot; }
    Vec2 sizeDelta() const { return m_sizeDelta; }
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 v);
    void setSizeDelta(Vec2 v);

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 v);
    // Lower-left and upper-right corners relative to the anchors.
    Vec2 offsetMin() const { return anchoredPosition() - Vec2::scale(m_sizeDelta, m_pivot); }
    Vec2 offsetMax() const { return anchoredPosition() + Vec2::scale(m_sizeDelta, Vec2(1, 1) - m_pivot); }
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    // Makes the rectangle `size` long along the axis without moving the anchors.
    void setSizeWithCurrentAnchors(RectAxis axis, float size);

    // The rectangle in the object's local space: x, y at the lower-left corner, the pivot at 0, 0.
    Rect rect() const;
    // The rectangle this element would have inside a parent rectangle (no lookups: for walks
    // that carry the parent's rectangle down).
    Rect rectIn(const Rect& parent) const;
    Vec2 size() const { return rect().size(); }
    // The four corners in world space, which on a screen canvas are screen pixels with the
    // origin at the bottom-left: bottom-left, top-left, top-right, bottom-right.
    void getWorldCorners(Vec3 out[4]) const;
    // The screen point projected along the view axis into local rectangle space; false when
    // the element is flattened to nothing (a zero scale).
    bool screenToLocal(Vec2 screen, Vec2& local) const { return screenToLocal(transform(), screen, local); }
    static bool screenToLocal(const Transform& t, Vec2 screen, Vec2& local);
    // The corners' screen bounding box.
    Rect screenRect() const;

    // The rectangle space children are laid out in (the object's rect, or the canvas's).
    static Rect parentRectOf(const Transform& t);

    static void reflect(ComponentReflector& r);

private:
    friend class Canvas;
    friend struct RectTransformFields;
    Vec2 anchorReference() const;
    void setLocalXY(Vec2 xy);
    // Runs `change`, keeping the anchored position of this element (when `self`) and of every
    // element below it.
    template <class F> void keepLayout(bool self, F&& change);

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_sizeDelta{100, 100};
};

// Keeps the anchored positions of every rectangle below `root` (and of root itself when
// `self`) across a change of their parents' rectangles.
class LayoutPin {
public:
    LayoutPin(Transform& root, bool self);
    void restore();

private:
    struct Entry {
        RectTransform* rt;
        Vec2 anchored;
    };
    void collect(Transform& t);
    std::vector<Entry> m_entries;
};

} // namespace eng
