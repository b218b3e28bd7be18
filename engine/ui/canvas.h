#pragma once
// Canvas: the root of an interface drawn over the whole screen (a screen-space overlay).
// A canvas with no canvas above it drives its own object: it sits at the screen centre, unrotated,
// scaled by its scale factor, and its rectangle is the screen measured in canvas units. So world
// positions of everything below it are screen pixels (origin bottom-left, y up).
//
// Scaling: content is laid out for `referenceResolution`; the scale factor blends the width ratio
// and the height ratio in log space by `matchWidthOrHeight` (0: keep the width, 1: keep the height).
//
// A canvas below another canvas is drawn in its parent's order; switching it off (or its touch
// input off) still hides (or makes untouchable) its own subtree.
//
// CanvasGroup: alpha that multiplies every graphic below it, and switches for clicks
// (`interactable`) and touches (`blocksTouches`) of its subtree.
#include "engine/content/reflection.h"
#include "engine/math/geometry.h"
#include "engine/scene/component.h"

namespace eng {

class Canvas final : public Component {
public:
    int sortingOrder = 0;   // higher draws above and takes touches first
    bool touchInput = true; // off: nothing below this canvas takes touches
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    bool scaleWithScreenSize = true; // off: one canvas unit per pixel

    // The topmost canvas above (or this one); the root drives the screen mapping.
    Canvas* rootCanvas();
    bool isRoot() const;

    float scaleFactor() const { return m_scale; }
    // Size in canvas units and the centred rectangle children are laid out in.
    Vec2 size() const { return m_sized ? m_size : referenceResolution; }
    Rect rect() const {
        Vec2 s = size();
        return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    }

    // Brings the root canvas up to the current screen (the engine's, when one exists). Cheap when
    // nothing changed; children keep their anchored positions across a size change.
    void refresh();
    void applyScreen(int width, int height);

    void onEnable() override;
    void onDisable() override;
    static void reflect(ComponentReflector& r);
    // A copy keeps the size its children were laid out in, so that it lays them out again from there.
    void afterCopy(const Canvas& original);

private:
    Vec2 m_size; // once sized; before that the reference resolution stands in
    float m_scale = 1;
    bool m_sized = false;
    bool m_applying = false;
};

class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;  // off: buttons below do not click
    bool blocksTouches = true; // off: touches pass through everything below to what lies beneath
    bool ignoreParentGroups = false;

    static void reflect(ComponentReflector& r);
};

// The combined effect of the groups above an object (itself included).
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksTouches = true;
};
GroupState groupStateOf(const SceneObject& obj);

} // namespace eng
