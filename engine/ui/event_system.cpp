/*
 * Walks the interface's object trees to draw them, to find what lies under the pointer and to
 * route presses and clicks. Canvases and buttons register themselves; canvases() filters and sorts
 * the roots, and each query refreshes a root before walking it, passing touch, group and rectangle
 * state down from parent to child. Drawing and name lookup walk forward, back to front, while
 * raycast walks backward so that the first hit is the topmost. A click needs pointerDown to store
 * its target first, and pointerUp to find the same target again.
 */
#include "engine/ui/event_system.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include <algorithm>

namespace eng {

namespace {

// What the objects above pass down during a walk of a canvas.
struct WalkState {
    bool touch = true; // every canvas on the way has touch input on
    GroupState groups;
    Rect parentRect; // the rectangle children lay out in
};

// One object of the walk, with the state that applies to its own graphics.
struct Node {
    SceneObject* object = nullptr;
    RectTransform* rt = nullptr;
    bool hasRect = false; // a rectangle element, or the root canvas itself
    Rect rect;            // local rectangle when hasRect
    WalkState st;
};

// The exact type checks turn away common components that are not graphics before the slower
// dynamic_cast. The component must not be null, as typeid on a null object throws.
bool isGraphic(Component* c, Graphic*& out) {
    const std::type_info& t = typeid(*c);
    if (t == typeid(RectTransform) || t == typeid(CanvasGroup) || t == typeid(Canvas) || t == typeid(Button))
        return false;
    out = dynamic_cast<Graphic*>(c);
    return out != nullptr;
}

template <class F> void forEachGraphic(const Node& n, F&& fn) {
    Graphic* g = nullptr;
    for (auto& c : n.object->components())
        if (isGraphic(c.get(), g) && g->enabled()) fn(g);
}

// False when the object and everything below it are out of the walk.
bool evaluate(Transform& t, const Canvas* root, const WalkState& parent, Node& n) {
    SceneObject* o = t.object();
    if (!o->activeInHierarchy()) return false;
    n.object = o;
    // Each object starts from its own copy of the parent's state, so what a group changes here
    // reaches its children but not its siblings.
    n.st = parent;
    const Canvas* nested = nullptr;
    for (auto& c : o->components()) {
        Component* p = c.get();
        const std::type_info& type = typeid(*p);
        if (type == typeid(RectTransform)) {
            n.rt = static_cast<RectTransform*>(p);
        } else if (type == typeid(Canvas)) {
            nested = static_cast<const Canvas*>(p);
        } else if (type == typeid(CanvasGroup)) {
            auto* g = static_cast<CanvasGroup*>(p);
            if (!g->enabled()) continue;
            // Everything gathered so far is dropped before this group's own values go in, so an
            // inherited alpha of 0.5 and an own alpha of 0.8 give 0.8 rather than 0.4.
            if (g->ignoreParentGroups) n.st.groups = GroupState{};
            n.st.groups.alpha *= g->alpha;
            n.st.groups.interactable = n.st.groups.interactable && g->interactable;
            n.st.groups.blocksTouches = n.st.groups.blocksTouches && g->blocksTouches;
        }
    }
    // The root needs no check here: canvases() lists it only while enabled, and rootState already
    // holds its touch switch.
    if (nested && nested != root) {
        if (!nested->enabled()) return false;
        n.st.touch = n.st.touch && nested->touchInput;
    }
    // The canvas rectangle takes precedence on the root object, even if that object also has a
    // RectTransform.
    if (o == root->object()) {
        n.hasRect = true;
        n.rect = root->rect();
    } else if (n.rt) {
        n.hasRect = true;
        n.rect = n.rt->rectIn(parent.parentRect);
    }
    // An object without a rectangle hands its children a default Rect, not the one of its own
    // parent.
    n.st.parentRect = n.hasRect ? n.rect : Rect{};
    return true;
}

template <class F> void walkForward(Transform& t, const Canvas* root, const WalkState& parent, F& visit) {
    Node n;
    if (!evaluate(t, root, parent, n)) return;
    // The parent is visited before its children, so they draw over it: P with children A and B
    // gives P, A, B. walkBackward yields the exact reverse, B, A, P, and the two must stay
    // mirrored for touches to match what is drawn.
    visit(n);
    for (Transform* ch : t.children())
        walkForward(*ch, root, n.st, visit);
}

// Topmost first; stops when visit returns true.
template <class F> bool walkBackward(Transform& t, const Canvas* root, const WalkState& parent, F& visit) {
    Node n;
    if (!evaluate(t, root, parent, n)) return false;
    const auto& children = t.children();
    for (size_t i = children.size(); i-- > 0;)
        if (walkBackward(*children[i], root, n.st, visit)) return true;
    return visit(n);
}

WalkState rootState(Canvas* c) {
    WalkState st;
    st.touch = c->touchInput;
    // Groups above the canvas lie outside the walk, so they are gathered here. Starting at the
    // parent matters: evaluate applies the canvas object's own groups, and counting them twice
    // would turn an alpha of 0.5 into 0.25.
    if (Transform* p = c->transform().parent()) st.groups = groupStateOf(*p->object());
    return st;
}

void corners(const Node& n, Vec3 out[4]) {
    const Mat4& m = n.object->transform().localToWorld();
    const Rect& r = n.rect;
    out[0] = m.transformPoint({r.x, r.y, 0});
    out[1] = m.transformPoint({r.x, r.y + r.height, 0});
    out[2] = m.transformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = m.transformPoint({r.x + r.width, r.y, 0});
}

// Where an object sits in the scenes' hierarchies, for ordering canvases of equal sort order.
void hierarchyKey(const SceneObject* o, std::vector<int>& key) {
    key.clear();
    // Indices are collected from the object upwards and reversed at the end, so the key reads
    // scene rank, root index, then sibling indices. The second child of the third root in the
    // active scene gets {0, 2, 1}. A parent's key is a prefix of its child's and sorts first.
    // Other scenes rank 1, and objects without a scene rank 2.
    const Transform* t = &o->transform();
    for (; t->parent(); t = t->parent())
        key.push_back(t->siblingIndex());
    const SceneObject* root = t->object();
    int rootIndex = 0, sceneRank = 2;
    if (Scene* s = root->scene()) {
        const auto& roots = s->rootObjects();
        rootIndex = int(std::find(roots.begin(), roots.end(), root) - roots.begin());
        sceneRank = World::exists() && s == &World::current().activeScene() ? 0 : 1;
    }
    key.push_back(rootIndex);
    key.push_back(sceneRank);
    std::reverse(key.begin(), key.end());
}

template <class H> SceneObject* handlerAbove(SceneObject* o) {
    // The search starts at the object itself and the nearest active handler wins; a disabled one
    // is passed over in favour of one further up.
    for (Transform* t = &o->transform(); t; t = t->parent())
        for (auto& c : t->object()->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return t->object();
    return nullptr;
}

template <class H, class F> void sendTo(SceneObject* o, F&& call) {
    // Handlers may add or remove components, or switch objects off: collect first, recheck each.
    std::vector<Ref<Component>> targets;
    for (auto& c : o->components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) call(*dynamic_cast<H*>(c));
}

} // namespace

EventSystem::EventSystem(Input& input) : m_input(input) {}

Vec2 EventSystem::pointerPosition() const { return m_input.pointerPosition(); }

void EventSystem::addCanvas(Canvas* c) {
    // Adding the same canvas twice has no effect, so it is not walked twice.
    for (auto& r : m_canvases)
        if (r.get() == c) return;
    m_canvases.emplace_back(c);
}

void EventSystem::removeCanvas(Canvas* c) {
    // References whose canvas is already gone are swept out along with the one asked for.
    std::erase_if(m_canvases, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

void EventSystem::addButton(Button* b) {
    for (auto& r : m_buttons)
        if (r.get() == b) return;
    m_buttons.emplace_back(b);
}

void EventSystem::removeButton(Button* b) {
    std::erase_if(m_buttons, [b](const Ref<Button>& r) { return !r || r.get() == b; });
}

const std::vector<Canvas*>& EventSystem::canvases() {
    // The keys' vectors are reused from call to call: a steady interface allocates nothing here.
    size_t n = 0;
    for (auto& r : m_canvases) {
        Canvas* c = r.get();
        // Nested canvases are left out because the walk of their root reaches them; listing them
        // too would draw them twice.
        if (!c || !c->isActiveAndEnabled() || !c->isRoot()) continue;
        // m_sortKeys grows but does not shrink. Only the first n entries belong to this call, and
        // the sort and the copy below must stay within them.
        if (n == m_sortKeys.size()) m_sortKeys.emplace_back();
        m_sortKeys[n].first = c;
        hierarchyKey(c->object(), m_sortKeys[n].second);
        ++n;
    }
    // No two canvases share a place in the hierarchy, so the order is total.
    std::sort(m_sortKeys.begin(), m_sortKeys.begin() + long(n), [](const auto& a, const auto& b) {
        if (a.first->sortingOrder != b.first->sortingOrder)
            return a.first->sortingOrder < b.first->sortingOrder;
        return a.second < b.second;
    });
    m_ordered.clear();
    for (size_t i = 0; i < n; ++i)
        m_ordered.push_back(m_sortKeys[i].first);
    return m_ordered;
}

void EventSystem::rebuild() {
    m_items.clear();
    for (Canvas* c : canvases()) {
        // The refresh comes before the walk, since rectangles and corners are computed from the
        // canvas's size and transform.
        c->refresh();
        auto visit = [&](const Node& n) {
            if (!n.hasRect) return; // nothing to draw or touch without a rectangle
            forEachGraphic(n, [&](Graphic* g) {
                UiDrawItem item;
                item.graphic = g;
                item.canvas = c;
                item.rect = n.rect;
                corners(n, item.corners);
                item.localToScreen = n.object->transform().localToWorld();
                item.color = g->color * g->tint();
                item.color.a *= n.st.groups.alpha;
                item.takesTouches = g->takesTouches && n.st.touch && n.st.groups.blocksTouches;
                m_items.push_back(item);
            });
        };
        walkForward(c->transform(), c, rootState(c), visit);
    }
}

const std::vector<UiDrawItem>& EventSystem::drawList() {
    rebuild();
    return m_items;
}

SceneObject* EventSystem::raycast(Vec2 screen) {
    const std::vector<Canvas*>& list = canvases();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Canvas* c = *it;
        c->refresh();
        SceneObject* hit = nullptr;
        auto visit = [&](const Node& n) {
            // Returning false lets the search go on to whatever lies beneath, including lower
            // canvases.
            if (!n.hasRect || !n.st.touch || !n.st.groups.blocksTouches) return false;
            bool touchable = false;
            // One graphic that takes touches is enough to make the whole object touchable.
            forEachGraphic(n, [&](Graphic* g) { touchable = touchable || g->takesTouches; });
            Vec2 local;
            if (touchable && RectTransform::screenToLocal(n.object->transform(), screen, local) &&
                n.rect.contains(local))
                hit = n.object;
            return hit != nullptr;
        };
        if (walkBackward(c->transform(), c, rootState(c), visit)) return hit;
    }
    return nullptr;
}

bool EventSystem::locate(const std::string& name, Vec2& centre) {
    bool found = false;
    for (Canvas* c : canvases()) {
        c->refresh();
        auto visit = [&](const Node& n) {
            if (n.object->name != name) return;
            if (n.hasRect) {
                Vec3 k[4];
                corners(n, k);
                // The mean of the four corners is the centre even when the element is rotated or
                // its pivot is off centre.
                centre = {(k[0].x + k[1].x + k[2].x + k[3].x) * 0.25f,
                          (k[0].y + k[1].y + k[2].y + k[3].y) * 0.25f};
            } else {
                Vec3 p = n.object->transform().position();
                centre = {p.x, p.y};
            }
            found = true; // keep going: the last match is the topmost
        };
        walkForward(c->transform(), c, rootState(c), visit);
    }
    return found;
}

void EventSystem::pointerDown(Vec2 p) {
    SceneObject* hit = raycast(p);
    SceneObject* press = hit ? handlerAbove<PointerDownHandler>(hit) : nullptr;
    // Down and click targets are looked up separately, so a press on a child may go to one object
    // and the click to another above it.
    SceneObject* click = hit ? handlerAbove<PointerClickHandler>(hit) : nullptr;
    if (!press) press = click; // a click target without a down handler still counts as pressed
    m_pressPosition = p;
    // Both targets are stored before any handler runs, so a handler that asks for pressedObject()
    // sees the new press.
    m_pressed.reset(press);
    m_clickTarget.reset(click);
    if (!press) return;
    PointerEvent e{p, p, hit, press};
    sendTo<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void EventSystem::pointerUp(Vec2 p) {
    // The targets move to local references and the members are cleared first, so the press is
    // already over when handlers run. References rather than plain pointers let the later checks
    // notice an object destroyed meanwhile.
    Ref<SceneObject> press = m_pressed, click = m_clickTarget;
    m_pressed.reset();
    m_clickTarget.reset();
    Ref<SceneObject> hit = raycast(p);
    PointerEvent e{p, m_pressPosition, hit.get(), press.get()};
    if (press) sendTo<PointerUpHandler>(press.get(), [&](PointerUpHandler& h) { h.onPointerUp(e); });
    // An up handler may have destroyed either object; the release must be over the same click handler.
    if (!click || !hit || handlerAbove<PointerClickHandler>(hit.get()) != click.get()) return;
    // This counts clicks delivered to a handler object, including those a button then ignores
    // because it is not interactable.
    ++m_clicks;
    // Names stop at 64 to bound the list while m_clicks goes on, so the report may show more
    // clicks than names.
    if (m_clickedNames.size() < 64) m_clickedNames.push_back(click->name);
    // The event was filled before the up handlers ran, so its pointers are read again in case an
    // object has gone.
    e.hit = hit.get();
    e.pressed = press.get();
    sendTo<PointerClickHandler>(click.get(), [&](PointerClickHandler& h) { h.onPointerClick(e); });
}

void EventSystem::processFrame() {
    // Screen changes reach every canvas once a frame, so positions read by the game stay current.
    for (Canvas* c : canvases())
        c->refresh();
    Vec2 p = pointerPosition();
    // Down is handled before up, so a tap that begins and ends within one frame still finds its
    // click target.
    if (m_input.pointerDown()) pointerDown(p);
    if (m_input.pointerUp()) pointerUp(p);
    std::erase_if(m_buttons, [](const Ref<Button>& r) { return !r; });
    // Tints are refreshed each frame because changes to interactable or to a group above do not
    // call refreshTint themselves. The loop runs over a copy, so a change to m_buttons cannot
    // invalidate it.
    for (auto& r : std::vector<Ref<Button>>(m_buttons))
        if (Button* b = r.get()) b->refreshTint();
}

void EventSystem::writeReport(nlohmann::ordered_json& out) const {
    out["clicks"] = m_clicks;
    out["clicked"] = m_clickedNames;
}

} // namespace eng
