/*
 * Fits a root canvas to the screen and combines the canvas groups above an object. Enabling
 * registers the canvas and calls refresh(), which passes the live screen's size to applyScreen()
 * for root canvases only. That derives the scale and the logical size, then writes only what
 * changed.
 */
#include "engine/ui/canvas.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_order.h"
#include <cmath>

namespace eng {

ENG_COMPONENT(Canvas, kUiExecutionOrder);
ENG_COMPONENT(CanvasGroup, kUiExecutionOrder);

Canvas* Canvas::rootCanvas() {
    Canvas* top = this;
    // Walks to the top without stopping, so the outermost canvas wins over nearer ones.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->object()->getComponent<Canvas>()) top = c;
    return top;
}

bool Canvas::isRoot() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->object()->getComponent<Canvas>()) return false;
    return true;
}

void Canvas::refresh() {
    const Screen* screen = liveSystem<const Screen>();
    if (!screen || !isRoot()) return;
    applyScreen(screen->width, screen->height);
}

void Canvas::applyScreen(int width, int height) {
    // m_applying makes a nested call return at once while size and pose are being written.
    if (m_applying || width <= 0 || height <= 0) return;
    float s = 1;
    if (scaleWithScreenSize && referenceResolution.x > 0 && referenceResolution.y > 0) {
        // Blends the two ratios as logarithms. For an 800x600 reference on a 1600x600 screen logW
        // is 1 and logH 0: match 0 gives scale 2 and size 800x300, match 0.5 gives about 1.41.
        float logW = std::log2(float(width) / referenceResolution.x);
        float logH = std::log2(float(height) / referenceResolution.y);
        float m = clamp01(matchWidthOrHeight);
        s = std::exp2(logW + (logH - logW) * m);
    }
    Vec2 newSize(float(width) / s, float(height) / s);
    Vec3 centre(float(width) * 0.5f, float(height) * 0.5f, 0);
    Transform& t = transform();
    // Size and scale change separately: going from 800x600 to 1600x1200 with that reference keeps
    // the size and only doubles the scale, which the pose test catches.
    bool resized = !m_sized || !(newSize == m_size);
    bool moved = !(t.position() == centre) || !(t.rotation() == Quat()) || !(t.localScale() == Vec3(s, s, s));
    if (!resized && !moved) return;
    m_applying = true;
    m_scale = s;
    if (resized) {
        // The pin must be taken before m_size changes and restored after it.
        LayoutPin pin(t, false);
        m_size = newSize;
        m_sized = true;
        pin.restore();
    }
    if (moved) {
        t.setLocalScale({s, s, s});
        t.setPositionAndRotation(centre, Quat());
    }
    m_applying = false;
}

void Canvas::onEnable() {
    EventSystem* ui = liveSystem<EventSystem>();
    if (!ui) return;
    ui->addCanvas(this);
    refresh();
}

void Canvas::onDisable() {
    if (EventSystem* ui = liveSystem<EventSystem>()) ui->removeCanvas(this);
}

void Canvas::afterCopy(const Canvas& original) {
    m_size = original.m_size;
    m_scale = original.m_scale;
    // With m_sized copied too, a copy that meets the same screen size does not count as resized.
    m_sized = original.m_sized;
}

void Canvas::reflect(ComponentReflector& r) {
    r.field("sortingOrder", &Canvas::sortingOrder)
        .field("touchInput", &Canvas::touchInput)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleWithScreenSize", &Canvas::scaleWithScreenSize);
}

void CanvasGroup::reflect(ComponentReflector& r) {
    r.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksTouches", &CanvasGroup::blocksTouches)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

GroupState groupStateOf(const SceneObject& obj) {
    GroupState s;
    std::vector<CanvasGroup*> groups;
    for (const Transform* t = &obj.transform(); t; t = t->parent()) {
        groups.clear();
        t->object()->getComponents<CanvasGroup>(groups);
        bool stop = false;
        for (CanvasGroup* g : groups) {
            // A disabled group is skipped whole, its ignoreParentGroups included.
            if (!g->enabled()) continue;
            // Alphas multiply up the chain: 0.5 inside 0.5 gives 0.25.
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksTouches = s.blocksTouches && g->blocksTouches;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the inner loop, so every enabled group on the stopping object still counts.
        if (stop) break;
    }
    return s;
}

} // namespace eng
