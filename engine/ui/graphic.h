#pragma once
// Base of everything an interface canvas draws (images, texts): a colour and whether it takes
// touches. The drawn colour is the colour times the tint a button puts on it times the alpha of
// the canvas groups above it.
#include "engine/content/reflection.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

namespace eng {

class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool takesTouches = true;

    // Set by a button's colour transition; white when none.
    Color tint() const { return m_tint; }
    void setTint(Color c) { m_tint = c; }
    // colour * tint * group alpha.
    Color drawColor() const;
    RectTransform* rectTransform() const;

    static void reflect(ComponentReflector& r);

private:
    Color m_tint = Color::white();
};

} // namespace eng
