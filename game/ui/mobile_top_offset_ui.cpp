/*
 * Runs once at start: measures the root canvas and, if it is narrow, lowers the listed children by
 * one shared world distance. The shift is relative to the current position, so a second run would
 * move them again.
 */
#include "game/ui/mobile_top_offset_ui.h"
#include "engine/content/reflection.h"
#include "engine/ui/canvas.h"
#include "game/core/scene_object_helper.h"
#include <sstream>

namespace tb {

ENG_COMPONENT(MobileTopOffsetUI, 0);

void MobileTopOffsetUI::reflect(eng::ComponentReflector& r) {
    r.field("offsetObjectChildsNames", &MobileTopOffsetUI::offsetObjectChildsNames)
        .field("minScreenAspectRatio", &MobileTopOffsetUI::minScreenAspectRatio);
}

namespace {
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}
} // namespace

void MobileTopOffsetUI::start() {
    eng::Canvas* canvas = getComponentInParent<eng::Canvas>();
    if (!canvas) return;
    canvas = canvas->rootCanvas();
    canvas->refresh();
    const eng::Vec2 size = canvas->size();
    // The height check guards the division. With the default limit, 1080 by 2340 (about 0.46) is
    // shifted and 1080 by 1920 (about 0.56) stays.
    if (size.y <= 0 || size.x / size.y >= minScreenAspectRatio) return;
    // The scale turns canvas units into the world units of the positions below.
    const float down = 0.035f * size.y * canvas->transform().lossyScale().y;
    std::stringstream names(offsetObjectChildsNames);
    for (std::string name; std::getline(names, name, ',');)
        if (eng::SceneObject* child = SceneObjectHelper::getChildByName(object(), trimmed(name))) {
            eng::Transform& t = child->transform();
            t.setPosition(t.position() - eng::Vec3(0, down, 0));
        }
}

} // namespace tb
