#pragma once
// A flat interface picture: a coloured shape, a small named icon or a named procedural texture,
// optionally filled only in part (progress bars, radial timers).
//
// Fill: `fillAmount` (0..1) of the rectangle is shown, growing from `fillOrigin`:
//   Horizontal  from the left (Left) or the right (Right) edge;
//   Vertical    from the bottom (Bottom) or the top (Top) edge;
//   Radial360   a sweep around the centre starting at the named edge's midpoint direction,
//               clockwise on screen unless `fillClockwise` is off.
// fillContains() is the definition the renderer follows; the touch area is the whole rectangle.
#include "engine/math/geometry.h"
#include "engine/ui/graphic.h"
#include <string>

namespace eng {

enum class ImageShape { Rectangle, RoundedRectangle, Circle, Ring, Diamond, Star, Icon, Texture };
enum class ImageIcon { None, Gem, Star, Gift, Lock, Play, Restart, Shop, Advert, Hand };
enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class FillOrigin { Left, Right, Bottom, Top };

template <> struct EnumNames<ImageShape> {
    static constexpr std::pair<const char*, ImageShape> values[] = {
        {"Rectangle", ImageShape::Rectangle}, {"RoundedRectangle", ImageShape::RoundedRectangle},
        {"Circle", ImageShape::Circle},       {"Ring", ImageShape::Ring},
        {"Diamond", ImageShape::Diamond},     {"Star", ImageShape::Star},
        {"Icon", ImageShape::Icon},           {"Texture", ImageShape::Texture}};
};
template <> struct EnumNames<ImageIcon> {
    static constexpr std::pair<const char*, ImageIcon> values[] = {
        {"None", ImageIcon::None},       {"Gem", ImageIcon::Gem},   {"Star", ImageIcon::Star},
        {"Gift", ImageIcon::Gift},       {"Lock", ImageIcon::Lock}, {"Play", ImageIcon::Play},
        {"Restart", ImageIcon::Restart}, {"Shop", ImageIcon::Shop}, {"Advert", ImageIcon::Advert},
        {"Hand", ImageIcon::Hand}};
};
template <> struct EnumNames<FillMethod> {
    static constexpr std::pair<const char*, FillMethod> values[] = {{"None", FillMethod::None},
                                                                    {"Horizontal", FillMethod::Horizontal},
                                                                    {"Vertical", FillMethod::Vertical},
                                                                    {"Radial360", FillMethod::Radial360}};
};
template <> struct EnumNames<FillOrigin> {
    static constexpr std::pair<const char*, FillOrigin> values[] = {{"Left", FillOrigin::Left},
                                                                    {"Right", FillOrigin::Right},
                                                                    {"Bottom", FillOrigin::Bottom},
                                                                    {"Top", FillOrigin::Top}};
};

class Image : public Graphic {
public:
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 16;          // RoundedRectangle, in canvas units
    float ringThickness = 0.2f;       // Ring: fraction of the radius
    ImageIcon icon = ImageIcon::None; // Icon
    std::string texture;              // Texture: a procedural texture name ("checker", "rays", ...)

    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Left;
    float fillAmount = 1;
    bool fillClockwise = true;

    void setFillAmount(float amount);
    // Whether the point at `uv` (0..1 across the rectangle, 0, 0 bottom-left) is inside the fill.
    bool fillContains(Vec2 uv) const;
    // For horizontal and vertical fills (and no fill): the shown part of the rectangle, in uv.
    Rect linearFillUv() const;

    static void reflect(ComponentReflector& r);
};

} // namespace eng
