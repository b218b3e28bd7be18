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
};

template <class F> void walk(Transform& t, const Canvas* root, WalkState st, F& visit) {
    SceneObject* o = t.object();
    if (!o->activeInHierarchy()) return;
    if (Canvas* nested = o->getComponent<Canvas>(); nested && nested != root) {
        if (!nested->enabled()) return;
        st.touch = st.touch && nested->touchInput;
    }
    for (auto& c : o->components()) {
        auto* g = dynamic_cast<CanvasGroup*>(c.get());
        if (!g || !g->enabled()) continue;
        if (g->ignoreParentGroups) st.groups = GroupState{};
        st.groups.alpha *= g->alpha;
        st.groups.interactable = st.groups.interactable && g->interactable;
        st.groups.blocksTouches = st.groups.blocksTouches && g->blocksTouches;
    }
    visit(o, st);
    for (Transform* ch : t.children())
        walk(*ch, root, st, visit);
}

template <class F> void walkCanvas(Canvas* c, F& visit) {
    WalkState st;
    st.touch = c->touchInput;
    if (Transform* p = c->transform().parent()) st.groups = groupStateOf(*p->object());
    walk(c->transform(), c, st, visit);
}

// Where an object sits in the scenes' hierarchies, for ordering canvases of equal sort order.
std::vector<int> hierarchyKey(const SceneObject* o) {
    std::vector<int> key;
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
    return key;
}

template <class H> SceneObject* handlerAbove(SceneObject* o) {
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
    for (auto& r : m_canvases)
        if (r.get() == c) return;
    m_canvases.emplace_back(c);
}

void EventSystem::removeCanvas(Canvas* c) {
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

std::vector<Canvas*> EventSystem::canvases() {
    std::vector<std::pair<Canvas*, std::vector<int>>> list;
    for (auto& r : m_canvases) {
        Canvas* c = r.get();
        if (c && c->isActiveAndEnabled() && c->isRoot()) list.emplace_back(c, hierarchyKey(c->object()));
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a.first->sortingOrder != b.first->sortingOrder)
            return a.first->sortingOrder < b.first->sortingOrder;
        return a.second < b.second;
    });
    std::vector<Canvas*> out;
    for (auto& [c, key] : list)
        out.push_back(c);
    return out;
}

void EventSystem::rebuild() {
    m_items.clear();
    for (Canvas* c : canvases()) {
        c->refresh();
        auto visit = [&](SceneObject* o, const WalkState& st) {
            RectTransform* rt = nullptr;
            bool looked = false;
            for (auto& comp : o->components()) {
                auto* g = dynamic_cast<Graphic*>(comp.get());
                if (!g || !g->enabled()) continue;
                if (!looked) {
                    rt = o->getComponent<RectTransform>();
                    looked = true;
                }
                if (!rt) continue; // nothing to draw or touch without a rectangle
                UiDrawItem item;
                item.graphic = g;
                item.canvas = c;
                rt->getWorldCorners(item.corners);
                item.localToScreen = o->transform().localToWorld();
                item.color = g->color * g->tint();
                item.color.a *= st.groups.alpha;
                item.takesTouches = g->takesTouches && st.touch && st.groups.blocksTouches;
                m_items.push_back(item);
            }
        };
        walkCanvas(c, visit);
    }
}

const std::vector<UiDrawItem>& EventSystem::drawList() {
    rebuild();
    return m_items;
}

SceneObject* EventSystem::raycast(Vec2 screen) {
    rebuild();
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (!it->takesTouches) continue;
        const RectTransform* rt = it->graphic->rectTransform();
        Vec2 local;
        if (rt->screenToLocal(screen, local) && rt->rect().contains(local)) return it->graphic->object();
    }
    return nullptr;
}

bool EventSystem::locate(const std::string& name, Vec2& centre) {
    bool found = false;
    for (Canvas* c : canvases()) {
        c->refresh();
        auto visit = [&](SceneObject* o, const WalkState&) {
            if (o->name != name) return;
            if (auto* rt = o->getComponent<RectTransform>()) {
                Vec3 k[4];
                rt->getWorldCorners(k);
                centre = {(k[0].x + k[1].x + k[2].x + k[3].x) * 0.25f,
                          (k[0].y + k[1].y + k[2].y + k[3].y) * 0.25f};
            } else {
                Vec3 p = o->transform().position();
                centre = {p.x, p.y};
            }
            found = true; // keep going: the last match is the topmost
        };
        walkCanvas(c, visit);
    }
    return found;
}

void EventSystem::pointerDown(Vec2 p) {
    SceneObject* hit = raycast(p);
    SceneObject* press = hit ? handlerAbove<PointerDownHandler>(hit) : nullptr;
    SceneObject* click = hit ? handlerAbove<PointerClickHandler>(hit) : nullptr;
    if (!press) press = click; // a click target without a down handler still counts as pressed
    m_pressPosition = p;
    m_pressed.reset(press);
    m_clickTarget.reset(click);
    if (!press) return;
    PointerEvent e{p, p, hit, press};
    sendTo<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void EventSystem::pointerUp(Vec2 p) {
    Ref<SceneObject> press = m_pressed, click = m_clickTarget;
    m_pressed.reset();
    m_clickTarget.reset();
    Ref<SceneObject> hit = raycast(p);
    PointerEvent e{p, m_pressPosition, hit.get(), press.get()};
    if (press) sendTo<PointerUpHandler>(press.get(), [&](PointerUpHandler& h) { h.onPointerUp(e); });
    // An up handler may have destroyed either object; the release must be over the same click handler.
    if (!click || !hit || handlerAbove<PointerClickHandler>(hit.get()) != click.get()) return;
    ++m_clicks;
    if (m_clickedNames.size() < 64) m_clickedNames.push_back(click->name);
    e.hit = hit.get();
    e.pressed = press.get();
    sendTo<PointerClickHandler>(click.get(), [&](PointerClickHandler& h) { h.onPointerClick(e); });
}

void EventSystem::processFrame() {
    // Screen changes reach every canvas once a frame, so positions read by the game stay current.
    for (Canvas* c : canvases())
        c->refresh();
    Vec2 p = pointerPosition();
    if (m_input.pointerDown()) pointerDown(p);
    if (m_input.pointerUp()) pointerUp(p);
    std::erase_if(m_buttons, [](const Ref<Button>& r) { return !r; });
    for (auto& r : std::vector<Ref<Button>>(m_buttons))
        if (Button* b = r.get()) b->refreshTint();
}

void EventSystem::writeReport(nlohmann::ordered_json& out) const {
    out["clicks"] = m_clicks;
    out["clicked"] = m_clickedNames;
}

} // namespace eng
