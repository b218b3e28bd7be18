/*
 * Computes interface rectangles on request from anchors, pivot and size delta. rect() climbs the
 * parents until it meets a root canvas, which is refreshed before it is read, or a parent without
 * a rectangle. Positions live in the Transform, so setters that alter the layout go through
 * keepLayout: a LayoutPin records anchored positions, the change is made, and the pin writes them
 * back. A static object registers the type, with position fields deferred until parents exist.
 */
#include "engine/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_order.h"
#include <cmath>

namespace eng {

// Null for a canvas that is not a root, which is then laid out by its own RectTransform.
static Canvas* drivingCanvas(const SceneObject* o) {
    Canvas* c = o->getComponent<Canvas>();
    return c && c->isRoot() ? c : nullptr;
}

// Without a parent rectangle the result is empty, so anchors fall on the origin and sizeDelta
// alone gives the size.
Rect RectTransform::parentRectOf(const Transform& t) {
    Transform* p = t.parent();
    if (!p) return {};
    if (Canvas* c = drivingCanvas(p->object())) {
        c->refresh();
        return c->rect();
    }
    if (RectTransform* rt = p->object()->getComponent<RectTransform>()) return rt->rect();
    return {};
}

Rect RectTransform::rect() const {
    if (Canvas* c = drivingCanvas(object())) {
        c->refresh();
        return c->rect();
    }
    return rectIn(parentRectOf(transform()));
}

// With an 800 wide parent, anchors 0 to 1, sizeDelta -40 and pivot 0.5, the width is 760 and x is
// -380.
Rect RectTransform::rectIn(const Rect& parent) const {
    Vec2 size = Vec2::scale(m_anchorMax - m_anchorMin, parent.size()) + m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

// The parent's minimum is added because its space starts at its pivot: 800 wide and centred,
// anchors 0.25 and 0.75 lie at -200 and 200, and a pivot of 0.5 gives 0.
Vec2 RectTransform::anchorReference() const {
    Rect p = parentRectOf(transform());
    Vec2 lo = p.min() + Vec2::scale(m_anchorMin, p.size());
    Vec2 hi = p.min() + Vec2::scale(m_anchorMax, p.size());
    return lo + Vec2::scale(hi - lo, m_pivot);
}

Vec2 RectTransform::anchoredPosition() const {
    Vec3 p = transform().localPosition();
    return Vec2(p.x, p.y) - anchorReference();
}

void RectTransform::setLocalXY(Vec2 xy) {
    Vec3 p = transform().localPosition();
    transform().setLocalPosition({xy.x, xy.y, p.z});
}

void RectTransform::setAnchoredPosition(Vec2 v) { setLocalXY(anchorReference() + v); }

// The pin must be built before `change` runs, while the old anchored positions can still be
// derived.
template <class F> void RectTransform::keepLayout(bool self, F&& change) {
    LayoutPin pin(transform(), self);
    change();
    pin.restore();
}

void RectTransform::setAnchorMin(Vec2 v) {
    keepLayout(true, [&] { m_anchorMin = v; });
}
void RectTransform::setAnchorMax(Vec2 v) {
    keepLayout(true, [&] { m_anchorMax = v; });
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    keepLayout(true, [&] {
        m_anchorMin = min;
        m_anchorMax = max;
    });
}
void RectTransform::setPivot(Vec2 v) {
    keepLayout(true, [&] { m_pivot = v; });
}
void RectTransform::setSizeDelta(Vec2 v) {
    // The own anchor reference does not depend on the own size; only the children move.
    keepLayout(false, [&] { m_sizeDelta = v; });
}

// Shrinks the size by d and moves the pivot by d * (1 - pivot), so the upper-right corner stays
// put. With size delta 100, pivot 0.5 and anchored position 50, moving offsetMin from 0 to 10
// gives 90 and 55, and offsetMax remains 100.
void RectTransform::setOffsetMin(Vec2 v) {
    Vec2 d = v - offsetMin();
    Vec2 a = anchoredPosition();
    setSizeDelta(m_sizeDelta - d);
    setAnchoredPosition(a + Vec2::scale(d, Vec2(1, 1) - m_pivot));
}

// The mirror case: the pivot moves by d * pivot, which holds the lower-left corner.
void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 d = v - offsetMax();
    Vec2 a = anchoredPosition();
    setSizeDelta(m_sizeDelta + d);
    setAnchoredPosition(a + Vec2::scale(d, m_pivot));
}

// sizeDelta is what the anchor span lacks: for 300 with anchors 0 to 0.5 in an 800 wide parent,
// 300 - 400 = -100.
void RectTransform::setSizeWithCurrentAnchors(RectAxis axis, float size) {
    Vec2 parent = parentRectOf(transform()).size();
    Vec2 sd = m_sizeDelta;
    if (axis == RectAxis::Horizontal)
        sd.x = size - parent.x * (m_anchorMax.x - m_anchorMin.x);
    else
        sd.y = size - parent.y * (m_anchorMax.y - m_anchorMin.y);
    setSizeDelta(sd);
}

void RectTransform::getWorldCorners(Vec3 out[4]) const {
    Rect r = rect();
    const Mat4& m = transform().localToWorld();
    out[0] = m.transformPoint({r.x, r.y, 0});
    out[1] = m.transformPoint({r.x, r.y + r.height, 0});
    out[2] = m.transformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = m.transformPoint({r.x + r.width, r.y, 0});
}

bool RectTransform::screenToLocal(const Transform& t, Vec2 screen, Vec2& local) {
    // Screen canvases look along world +Z: project the local z = 0 plane onto the screen plane.
    const Mat4& m = t.localToWorld();
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(1, 0), d = m.at(1, 1);
    float det = a * d - b * c;
    // The xy part of the matrix cannot be inverted here, and `local` is left untouched.
    if (std::fabs(det) < 1e-12f) return false;
    float rx = screen.x - m.at(0, 3), ry = screen.y - m.at(1, 3);
    // Inverts the 2x2 part: at scale 2 and translation 100, screen 140 gives 80 / 4 = 20.
    local = {(d * rx - b * ry) / det, (a * ry - c * rx) / det};
    return true;
}

Rect RectTransform::screenRect() const {
    Vec3 c[4];
    getWorldCorners(c);
    Vec2 lo(c[0].x, c[0].y), hi = lo;
    for (const Vec3& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::fromMinMax(lo, hi);
}

// Entries are raw pointers, so the recorded components must survive until restore().
LayoutPin::LayoutPin(Transform& root, bool self) {
    if (self)
        if (auto* rt = root.object()->getComponent<RectTransform>())
            m_entries.push_back({rt, rt->anchoredPosition()});
    collect(root);
}

// Stops at a child without a RectTransform, since elements below it do not get their layout from
// `root`.
void LayoutPin::collect(Transform& t) {
    for (Transform* ch : t.children())
        if (auto* rt = ch->object()->getComponent<RectTransform>()) {
            m_entries.push_back({rt, rt->anchoredPosition()});
            collect(*ch);
        }
}

// Each call derives the anchor reference again from the changed parent rectangle.
void LayoutPin::restore() {
    for (const Entry& e : m_entries)
        e.rt->setAnchoredPosition(e.anchored);
}

// Binds the members directly, so loading them bypasses the setters and pins nothing.
void RectTransform::reflect(ComponentReflector& r) {
    r.field("anchorMin", &RectTransform::m_anchorMin)
        .field("anchorMax", &RectTransform::m_anchorMax)
        .field("pivot", &RectTransform::m_pivot)
        .field("sizeDelta", &RectTransform::m_sizeDelta);
}

// Positions relative to the anchors need the parent's rectangle, so they are applied once every
// object of the file exists and is parented. Copies need nothing: the transform carries them.
struct RectTransformFields {
    static FieldInfo deferred(const char* name, void (RectTransform::*set)(Vec2)) {
        FieldInfo f;
        f.name = name;
        f.load = [set](void* self, const Json& v, LoadContext& ctx) {
            Vec2 value;
            // Reads two floats starting at x, which relies on y following it; a failed read queues
            // no fixup.
            if (!loadFloats(v, &value.x, 2, ctx)) return;
            // `self` was erased from a Component pointer, so it must return to that type before
            // the downcast.
            auto* rt = static_cast<RectTransform*>(static_cast<Component*>(self));
            ctx.fixups.push_back([rt, set, value] { (rt->*set)(value); });
        };
        f.copy = [](void*, const void*, CloneContext&) {};
        return f;
    }
    RectTransformFields() {
        TypeInfo info;
        info.name = "RectTransform";
        info.type = typeid(RectTransform);
        info.executionOrder = kUiExecutionOrder;
        info.create = [] { return std::unique_ptr<Component>(new RectTransform()); };
        ComponentReflector r(info.fields);
        RectTransform::reflect(r);
        info.fields.push_back(deferred("anchoredPosition", &RectTransform::setAnchoredPosition));
        // The offset setters also rewrite sizeDelta, so they need the anchors and size already
        // loaded.
        info.fields.push_back(deferred("offsetMin", &RectTransform::setOffsetMin));
        info.fields.push_back(deferred("offsetMax", &RectTransform::setOffsetMax));
        TypeRegistry::add(std::move(info));
    }
};
// Constructed during static initialisation, which is what adds the type to the registry.
static RectTransformFields s_rectTransformFields;

} // namespace eng
