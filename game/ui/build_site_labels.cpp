/*
 * Shows a wood counter on screen above each unbuilt tower. start makes one hidden label per tower
 * it finds, and lateUpdate then shows, places and fills each label or hides it. Towers that appear
 * after start get no label.
 */
#include "game/ui/build_site_labels.h"
#include "engine/content/reflection.h"
#include "engine/content/instantiate.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/characters/hero.h"
#include "game/objects/tower.h"

namespace tb {

ENG_COMPONENT(BuildSiteLabels, 0);

void BuildSiteLabels::reflect(eng::ComponentReflector& r) {
    r.field("labelTemplate", &BuildSiteLabels::labelTemplate).field("height", &BuildSiteLabels::height);
}

void BuildSiteLabels::start() {
    eng::SceneObject* tmpl = labelTemplate.get();
    if (!tmpl) return;
    for (Tower* site : eng::findObjectsOfType<Tower>()) {
        eng::SceneObject* label = eng::instantiate(tmpl, tmpl->transform().parent());
        label->setActive(false);
        m_labels.push_back({eng::Ref<Tower>(site), eng::Ref<eng::SceneObject>(label)});
    }
}

void BuildSiteLabels::lateUpdate() {
    const eng::Camera* cam = eng::Camera::main();
    const Hero* hero = Hero::current();
    for (Label& l : m_labels) {
        eng::SceneObject* label = l.label.get();
        if (!label) continue;
        const Tower* site = l.site.get();
        const bool open = site && !site->wasBuilt() && site->object()->activeInHierarchy() && cam;
        // The point is projected only for an open site, as site and cam may be null otherwise.
        const eng::Vec3 at =
            open ? cam->worldToScreenPoint(site->transform().position() + eng::Vec3(0, height, 0)) : eng::Vec3();
        // A z of 0 or less means the point is not in front of the camera, where its x and y would
        // put the label in a false place.
        if (!open || at.z <= 0) {
            if (label->activeSelf()) label->setActive(false);
            continue;
        }
        if (!label->activeSelf()) label->setActive(true);
        auto* rect = label->getComponent<eng::RectTransform>();
        eng::Vec2 local;
        // The anchored position is relative to the parent, so the screen point is first turned
        // into the parent's space.
        if (rect && rect->transform().parent() &&
            eng::RectTransform::screenToLocal(*rect->transform().parent(), eng::Vec2(at.x, at.y), local))
            rect->setAnchoredPosition(local);
        const int wood = hero ? hero->numWoodsOnBack : 0;
        // The text is rebuilt only when the hero's wood changes; shownWood starts at -1, so the
        // first pass writes it. With 14 on the back and 10 needed it reads "WOOD 10/10".
        if (wood != l.shownWood)
            if (auto* text = label->getComponentInChildren<eng::Text>())
                text->setText("WOOD " + std::to_string(std::min(wood, site->numWoodToBuild)) + "/" +
                              std::to_string(site->numWoodToBuild));
        l.shownWood = wood;
    }
}

} // namespace tb
