/*
 * Resolves a graphic's colour and rectangle anew on each call, and reflects only `color` and
 * `takesTouches`, leaving the tint as runtime state set through setTint.
 */
#include "engine/ui/graphic.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace eng {

Color Graphic::drawColor() const {
    Color c = color * m_tint;
    c.a *= groupStateOf(*object()).alpha;
    return c;
}

RectTransform* Graphic::rectTransform() const { return object()->getComponent<RectTransform>(); }

void Graphic::reflect(ComponentReflector& r) {
    r.field("color", &Graphic::color).field("takesTouches", &Graphic::takesTouches);
}

} // namespace eng
