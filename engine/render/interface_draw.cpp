/*
 * Turns drawable interface items, laid-out text and advert pages into screen-space quads, which it
 * appends to the DrawList's `ui` list from back to front. Interface items go through
 * appendInterface to appendImage or appendText, which map local rectangles to screen corners with
 * the item's matrix. The advert page works in screen pixels directly. Both kinds of text end in
 * appendGlyphs, which fetches its glyphs from one shared atlas and points the quads at that
 * atlas's bitmap. Corner order is the same everywhere: bottom-left, top-left, top-right,
 * bottom-right, with y up.
 */
#include "engine/render/interface_draw.h"
#include "engine/render/procedural_textures.h"
#include "engine/services/ad_mediation.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace eng {
namespace {

// Glyphs rasterised at their on-screen pixel size, packed in rows into one coverage texture.
class GlyphAtlas {
public:
    // Where one glyph lies in the texture, and its size and placement in pixels. A blank glyph has
    // width 0 and still gets an entry, so it is rasterised once and then found by the lookup.
    struct Entry {
        Vec2 uvMin, uvMax;
        int width = 0, height = 0;
        int offsetX = 0, offsetY = 0; // top-left relative to the pen, y up
    };
    static constexpr int kSize = 1024;

    Bitmap& bitmap() { return m_bitmap; }

    // Looks the glyph up by font address, glyph index and pixel size, and on a miss rasterises it
    // into the next free slot. The same letter at 20 and 21 pixels therefore takes two slots.
    // Returns null for a glyph over 256 pixels on either side, which callers must check.
    const Entry* get(const Font& font, int glyph, int px) {
        auto key = std::make_tuple(&font, glyph, px);
        if (auto it = m_entries.find(key); it != m_entries.end()) return &it->second;
        GlyphBitmap g = font.rasterize(glyph, float(px));
        if (g.width > kSize / 4 || g.height > kSize / 4) return nullptr; // huge glyphs are not worth a slot
        // The row must be settled before the height test below, because wrapping moves m_y. For
        // example, at m_x = 1000 a glyph 30 wide needs 1031 columns, so it starts a new row at x =
        // 1.
        if (m_x + g.width + 1 > kSize) {
            m_x = 1;
            m_y += m_rowH + 1;
            m_rowH = 0;
        }
        // After a restart at (1, 1) the glyph is sure to fit, since the size limit above holds it
        // to a quarter of the texture.
        if (m_y + g.height + 1 > kSize) {
            // Full: start over; the glyphs of this frame are rasterised again as they come.
            m_entries.clear();
            // Old coverage has to be blanked, as new glyphs of other sizes would not overwrite all
            // of it and the gaps between slots must stay empty.
            std::fill(m_bitmap.pixels.begin(), m_bitmap.pixels.end(), 0);
            m_x = m_y = 1;
            m_rowH = 0;
        }
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                *m_bitmap.at(m_x + x, m_y + y) = g.pixels[size_t(y) * size_t(g.width) + size_t(x)];
        // Changes only when a glyph is added, so a reader of the bitmap can compare versions to
        // see whether the pixels are new.
        ++m_bitmap.version;
        Entry e;
        // Bitmap rows run top to bottom; uv y grows with the row, so the top of the glyph is uvMin.y.
        e.uvMin = {float(m_x) / kSize, float(m_y) / kSize};
        // A glyph 20 wide placed at x = 1 covers u from 1/1024 to 21/1024.
        e.uvMax = {float(m_x + g.width) / kSize, float(m_y + g.height) / kSize};
        e.width = g.width;
        e.height = g.height;
        e.offsetX = g.offsetX;
        e.offsetY = g.offsetY;
        // The extra column, like the extra line added at a row change, leaves an empty texel
        // between neighbours.
        m_x += g.width + 1;
        m_rowH = std::max(m_rowH, g.height);
        // A std::map does not move its nodes on insertion, so the returned pointer lasts until
        // m_entries is cleared by a restart.
        return &(m_entries[key] = e);
    }

private:
    Bitmap m_bitmap{kSize, kSize, 1};
    std::map<std::tuple<const Font*, int, int>, Entry> m_entries;
    // The next free slot's corner and the tallest glyph in the current row. They start at 1 to
    // keep an empty border along the texture's first row and column.
    int m_x = 1, m_y = 1, m_rowH = 0;
};

GlyphAtlas& atlas() {
    // Built on the first call and kept until the program exits, so the bitmap address stored in
    // quads stays the same from frame to frame.
    static GlyphAtlas a;
    return a;
}

Vec2 toScreen(const Mat4& m, Vec2 p) {
    Vec3 s = m.transformPoint({p.x, p.y, 0});
    return {s.x, s.y};
}

// A quad for the part `r` of an element's local rectangle space.
UiQuad quadIn(const Mat4& m, const Rect& r, Color c, UiShape shape) {
    UiQuad q;
    q.corners[0] = toScreen(m, {r.x, r.y});
    q.corners[1] = toScreen(m, {r.x, r.y + r.height});
    q.corners[2] = toScreen(m, {r.x + r.width, r.y + r.height});
    q.corners[3] = toScreen(m, {r.x + r.width, r.y});
    q.color = c;
    q.shape = shape;
    return q;
}

// One factor from local units to pixels, used for radii, thicknesses and glyph sizes in both
// directions. The identity matrix gives 1.
float pixelScale(const Mat4& m) { return Vec3(m.m[0], m.m[1], m.m[2]).length(); }

// A centred square of the element's rectangle, `f` of its smaller side, offset by (dx, dy) in
// fractions of that side.
Rect part(const Rect& r, float f, float dx = 0, float dy = 0, float aspect = 1) {
    // Sizes follow the smaller side, so icons keep their proportions in a stretched element. In a
    // 200 by 100 rectangle, f = 0.5 with aspect 2 gives a part 100 wide and 50 high, and dx = 0.1
    // moves it 10 units right.
    float s = std::min(r.width, r.height);
    Vec2 c = r.center() + Vec2(dx, dy) * s;
    float w = s * f * aspect, h = s * f;
    return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

// Icons are small compositions of the shapes the 2D pass draws; the colour is the image's.
void appendIcon(ImageIcon icon, const Mat4& m, const Rect& r, Color c, DrawList& out) {
    float px = pixelScale(m);
    float s = std::min(r.width, r.height);
    Color dark = Color(c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a);
    Color light = Color::lerp(c, Color::white().withAlpha(c.a), 0.55f);
    auto add = [&](Rect pr, Color col, UiShape shape, float radiusUnits = 0) {
        UiQuad q = quadIn(m, pr, col, shape);
        // Corners are already in screen pixels, so the radius must be scaled to match. For a Ring
        // this same field carries the band's thickness.
        q.cornerRadius = radiusUnits * px;
        out.ui.push_back(q);
    };
    switch (icon) {
    case ImageIcon::None:
        break;
    case ImageIcon::Gem:
        add(part(r, 0.9f), c, UiShape::Diamond);
        add(part(r, 0.42f, -0.1f, 0.12f), light, UiShape::Diamond);
        break;
    case ImageIcon::Star:
        add(part(r, 1.0f), c, UiShape::Star);
        break;
    case ImageIcon::Gift:
        // In fractions of the side, the box reaches from -0.43 to 0.19 around the centre and the
        // lid below from 0.16 to 0.36. The small overlap keeps a gap from opening between them.
        add(part(r, 0.62f, 0, -0.12f, 1.25f), c, UiShape::RoundedRect, s * 0.06f);
        add(part(r, 0.2f, 0, 0.26f, 4.2f), c, UiShape::RoundedRect, s * 0.04f);
        add(part(r, 0.84f, 0, 0.04f, 0.16f), light, UiShape::Rect);
        add(part(r, 0.24f, -0.12f, 0.42f), c, UiShape::Ring, s * 0.06f);
        add(part(r, 0.24f, 0.12f, 0.42f), c, UiShape::Ring, s * 0.06f);
        break;
    case ImageIcon::Lock:
        // The ring goes in before the body, which then covers its lower part and leaves only the
        // shackle's arch showing.
        add(part(r, 0.56f, 0, 0.18f, 0.9f), c, UiShape::Ring, s * 0.11f);
        add(part(r, 0.56f, 0, -0.14f, 1.3f), c, UiShape::RoundedRect, s * 0.08f);
        add(part(r, 0.14f, 0, -0.14f), dark, UiShape::Circle);
        break;
    case ImageIcon::Play: {
        // The triangle shape points up; turn it to point right.
        Rect t = part(r, 0.8f, 0.05f, 0);
        UiQuad q = quadIn(m, t, c, UiShape::Triangle);
        // Giving each corner the position of the next one turns the shape a quarter clockwise: its
        // bottom-left lands at the top-left and its top-left at the top-right, so what pointed up
        // points right.
        UiQuad turned = q;
        turned.corners[0] = q.corners[1];
        turned.corners[1] = q.corners[2];
        turned.corners[2] = q.corners[3];
        turned.corners[3] = q.corners[0];
        out.ui.push_back(turned);
        break;
    }
    case ImageIcon::Restart: {
        UiQuad ring = quadIn(m, part(r, 0.8f), c, UiShape::Ring);
        ring.cornerRadius = s * 0.13f * px;
        ring.fill = UiFill::Radial;
        // The ring is built without `add` because it needs fill settings. It covers 80% of the
        // circle starting from the top (origin 2, as in appendImage), and the small triangle near
        // the top serves as the arrowhead.
        ring.fillAmount = 0.8f;
        ring.fillOrigin = 2;
        out.ui.push_back(ring);
        add(part(r, 0.3f, 0.08f, 0.34f), c, UiShape::Triangle);
        break;
    }
    case ImageIcon::Shop:
        add(part(r, 0.72f, 0, -0.1f, 1.1f), c, UiShape::RoundedRect, s * 0.08f);
        add(part(r, 0.4f, 0, 0.28f), c, UiShape::Ring, s * 0.07f);
        add(part(r, 0.28f, 0, -0.1f), light, UiShape::Circle);
        break;
    case ImageIcon::Advert:
        add(part(r, 0.7f, 0, 0, 1.3f), c, UiShape::RoundedRect, s * 0.1f);
        {
            Rect t = part(r, 0.34f, 0.03f, 0);
            UiQuad q = quadIn(m, t, Color::white().withAlpha(c.a), UiShape::Triangle);
            UiQuad turned = q;
            turned.corners[0] = q.corners[1];
            turned.corners[1] = q.corners[2];
            turned.corners[2] = q.corners[3];
            turned.corners[3] = q.corners[0];
            out.ui.push_back(turned);
        }
        break;
    case ImageIcon::Hand:
        add(part(r, 0.5f, 0, -0.16f, 1.0f), c, UiShape::RoundedRect, s * 0.14f);
        add(part(r, 0.52f, -0.02f, 0.2f, 0.32f), c, UiShape::RoundedRect, s * 0.08f);
        add(part(r, 0.26f, 0.2f, -0.06f, 0.6f), c, UiShape::RoundedRect, s * 0.06f);
        break;
    }
}

UiShape shapeOf(ImageShape s) {
    switch (s) {
    case ImageShape::Rectangle:
        return UiShape::Rect;
    case ImageShape::RoundedRectangle:
        return UiShape::RoundedRect;
    case ImageShape::Circle:
        return UiShape::Circle;
    case ImageShape::Ring:
        return UiShape::Ring;
    case ImageShape::Diamond:
        return UiShape::Diamond;
    case ImageShape::Star:
        return UiShape::Star;
    // A texture is a plain rectangle whose look comes from the texture appendImage sets. Icons are
    // handled there before this function is called.
    case ImageShape::Icon:
    case ImageShape::Texture:
        return UiShape::Rect;
    }
    return UiShape::Rect;
}

void appendImage(const Image& img, const UiDrawItem& it, DrawList& out) {
    float px = pixelScale(it.localToScreen);
    if (img.shape == ImageShape::Icon) {
        // Fills do not apply to icons: they are symbols, not bars.
        appendIcon(img.icon, it.localToScreen, it.rect, it.color, out);
        return;
    }
    UiQuad q = quadIn(it.localToScreen, it.rect, it.color, shapeOf(img.shape));
    if (img.shape == ImageShape::RoundedRectangle) q.cornerRadius = img.cornerRadius * px;
    // Thickness is a fraction of the outer radius. With ringThickness 0.2 in a 100-unit square at
    // scale 2, the band is 0.2 * 0.5 * 100 * 2 = 20 pixels of a 100-pixel radius.
    if (img.shape == ImageShape::Ring)
        q.cornerRadius = img.ringThickness * 0.5f * std::min(it.rect.width, it.rect.height) * px;
    if (img.shape == ImageShape::Texture) q.texture = proceduralTexture(img.texture);
    switch (img.fillMethod) {
    case FillMethod::None:
        break;
    case FillMethod::Horizontal:
        q.fill = UiFill::Horizontal;
        // Any origin other than Right counts as left here, just as any origin other than Top
        // counts as bottom in the vertical case.
        q.fillOrigin = img.fillOrigin == FillOrigin::Right ? 1 : 0;
        break;
    case FillMethod::Vertical:
        q.fill = UiFill::Vertical;
        q.fillOrigin = img.fillOrigin == FillOrigin::Top ? 1 : 0;
        break;
    case FillMethod::Radial360:
        q.fill = UiFill::Radial;
        // Radial origins are numbered bottom 0, right 1, top 2 and left 3. Code that builds radial
        // quads by hand relies on the same numbers.
        q.fillOrigin = img.fillOrigin == FillOrigin::Bottom  ? 0
                       : img.fillOrigin == FillOrigin::Right ? 1
                       : img.fillOrigin == FillOrigin::Top   ? 2
                                                             : 3;
        break;
    }
    q.fillAmount = clamp01(img.fillAmount);
    q.fillClockwise = img.fillClockwise;
    // An empty fill adds no quad at all. The amount is ignored when there is no fill method, so a
    // plain image with fillAmount 0 is still drawn.
    if (q.fill != UiFill::None && q.fillAmount <= 0) return;
    out.ui.push_back(q);
}

void appendGlyphs(const Font& font, const TextLayout& layout, const Mat4& m, Color color, Vec2 offsetPx,
                  DrawList& out) {
    float scale = pixelScale(m);
    // The glyph is rasterised at a whole pixel size and not stretched afterwards: font size 10 at
    // scale 1.25 gives 12.5, which rounds to 13. The lower bound of 1 keeps tiny text from asking
    // for size 0.
    int px = std::max(1, int(std::lround(layout.fontSize * scale)));
    GlyphAtlas& a = atlas();
    for (const TextGlyph& g : layout.glyphs) {
        const GlyphAtlas::Entry* e = a.get(font, g.glyph, px);
        // Skips glyphs too large for the atlas and blank ones such as spaces. Their advance is
        // already part of the later glyphs' pen positions.
        if (!e || e->width == 0) continue;
        // The bitmap's top-left sits at pen + offset, in pixels; back into local units.
        Vec2 tl = g.pen + Vec2(float(e->offsetX), float(e->offsetY)) / scale;
        // Rect starts at its bottom edge, so the height is taken off the top-left's y.
        Rect r(tl.x, tl.y - float(e->height) / scale, float(e->width) / scale, float(e->height) / scale);
        UiQuad q = quadIn(m, r, color, UiShape::Glyphs);
        // The shift is added after the transform because it is in screen pixels; an outline thus
        // keeps its direction and width however the element is turned.
        for (Vec2& c : q.corners)
            c += offsetPx;
        q.texture = &a.bitmap();
        q.uvMin = {e->uvMin.x, e->uvMax.y}; // bottom-left corner takes the bitmap's bottom row
        q.uvMax = {e->uvMax.x, e->uvMin.y};
        out.ui.push_back(q);
    }
}

void appendText(const Text& text, const UiDrawItem& it, DrawList& out) {
    const Font* font = text.usedFont();
    if (!font || text.text.empty()) return;
    const TextLayout& layout = text.layout();
    if (text.outline && text.outlineWidth > 0) {
        // Eight offset copies make an even outline at any size, without a distance field.
        Color oc = text.outlineColor;
        // The outline fades along with the text: outline alpha 0.5 under item alpha 0.5 gives
        // 0.25.
        oc.a *= it.color.a;
        float w = text.outlineWidth * pixelScale(it.localToScreen);
        for (int i = 0; i < 8; ++i) {
            float a = float(i) * kPi / 4;
            appendGlyphs(*font, layout, it.localToScreen, oc, Vec2(std::cos(a), std::sin(a)) * w, out);
        }
    }
    // The text itself comes last so that it lies over its outline. An outlined text costs nine
    // quads for each visible glyph.
    appendGlyphs(*font, layout, it.localToScreen, it.color, {}, out);
}

} // namespace

void appendInterface(EventSystem& ui, DrawList& out) {
    for (const UiDrawItem& it : ui.drawList()) {
        // Leaves out practically invisible items before any type test, text layout or glyph work
        // is spent on them.
        if (it.color.a <= 0.002f) continue;
        // The concrete type decides how an item is drawn; a graphic that is neither an Image nor a
        // Text adds nothing.
        if (const auto* img = dynamic_cast<const Image*>(it.graphic))
            appendImage(*img, it, out);
        else if (const auto* text = dynamic_cast<const Text*>(it.graphic))
            appendText(*text, it, out);
    }
}

Rect advertCloseRect(int w, int h) {
    // On a 1080 by 1920 screen the side is 118.8 pixels and the square starts at (913.7, 1753.7),
    // leaving 0.4 of a side to the top and right edges. The 56-pixel floor takes over when the
    // smaller side is below about 509.
    float s = std::max(56.0f, float(std::min(w, h)) * 0.11f);
    return {float(w) - s * 1.4f, float(h) - s * 1.4f, s, s};
}

Rect advertCountdownRect(int w, int h) {
    Rect c = advertCloseRect(w, h);
    // For the same 1080-wide screen this gives x = 1080 - 913.68 - 118.8 = 47.52, the gap the
    // close control has on the right.
    return {float(w) - c.x - c.width, c.y, c.width, c.height};
}

void appendLaidOutText(const Font& font, const TextLayout& layout, Color color, DrawList& out) {
    // The layout is already in pixels, so the identity matrix leaves positions as they are and the
    // font size is used at scale 1.
    appendGlyphs(font, layout, Mat4::identity(), color, {}, out);
}

namespace {

// Screen-space text of the advert pages, centred in `box`, in the engine's default font.
void appendScreenText(const std::string& text, float px, const Rect& box, Color color, DrawList& out) {
    auto font = Font::defaultFont();
    if (!font || px < 1) return;
    // The size is rounded before layout so that the spacing is computed for the very size
    // appendGlyphs rasterises: 21.6 becomes 22 in both.
    appendLaidOutText(*font,
                      layoutText(*font, text, std::round(px), box, TextAlignment::MiddleCenter, 1, false),
                      color, out);
}

} // namespace

void appendAdverts(const AdMediation& ads, DrawList& out) {
    float w = float(out.width), h = float(out.height);
    auto rectQuad = [](Rect r, Color c, UiShape shape, float radius = 0) {
        UiQuad q;
        q.corners[0] = {r.x, r.y};
        q.corners[1] = {r.x, r.y + r.height};
        q.corners[2] = {r.x + r.width, r.y + r.height};
        q.corners[3] = {r.x + r.width, r.y};
        q.color = c;
        q.shape = shape;
        q.cornerRadius = radius;
        return q;
    };
    // The banner goes in first, so a full-screen advert covers it.
    if (auto b = ads.banner(); b && b->visible && b->loaded) {
        const Rect r = b->screenRect(w, h);
        out.ui.push_back(rectQuad(r, b->backgroundColor, UiShape::Rect));
        out.ui.push_back(rectQuad({w * 0.2f, r.y + r.height * 0.2f, w * 0.6f, r.height * 0.6f},
                                  Color::rgb8(255, 196, 60), UiShape::RoundedRect, r.height * 0.3f));
    }
    auto ad = ads.fullScreenAd();
    if (!ad) return;
    float s = std::min(w, h);
    out.ui.push_back(rectQuad({0, 0, w, h}, Color(0.08f, 0.1f, 0.2f, 0.94f), UiShape::Rect));
    // A friendly placeholder page: a card with a big play symbol and a progress bar.
    Rect card(w * 0.1f, h * 0.3f, w * 0.8f, h * 0.4f);
    out.ui.push_back(rectQuad(card, Color::rgb8(255, 255, 255), UiShape::RoundedRect, s * 0.05f));
    // The badge sits 3% of the screen height above the centre, leaving room for the progress bar
    // in the lower part of the card. Its size comes from the smaller side, which keeps it round in
    // either orientation.
    Rect badge(w * 0.5f - s * 0.18f, h * 0.5f - s * 0.18f + h * 0.03f, s * 0.36f, s * 0.36f);
    out.ui.push_back(
        rectQuad(badge, ad->kind == AdKind::Rewarded ? Color::rgb8(255, 190, 40) : Color::rgb8(80, 170, 255),
                 UiShape::Circle));
    // The box spans 0.3 to 0.8 of the badge's width, a little right of centre, because a triangle
    // pointing right has most of its area on the left.
    UiQuad tri = rectQuad({badge.x + badge.width * 0.3f, badge.y + badge.height * 0.25f, badge.width * 0.5f,
                           badge.height * 0.5f},
                          Color::white(), UiShape::Triangle);
    UiQuad turned = tri;
    turned.corners[0] = tri.corners[1];
    turned.corners[1] = tri.corners[2];
    turned.corners[2] = tri.corners[3];
    turned.corners[3] = tri.corners[0];
    out.ui.push_back(turned);
    // An advert without a duration shows a full bar, which also avoids dividing by zero.
    float progress = ad->durationSeconds > 0 ? float(ad->elapsedSeconds / ad->durationSeconds) : 1.0f;
    Rect bar(card.x + card.width * 0.1f, card.y + card.height * 0.1f, card.width * 0.8f, s * 0.035f);
    out.ui.push_back(rectQuad(bar, Color::rgb8(225, 230, 240), UiShape::RoundedRect, bar.height * 0.5f));
    // Uses the full bar's rectangle and radius and lets fillAmount cut it, so its rounded end
    // matches the track beneath at any progress.
    UiQuad fillq = rectQuad(bar, Color::rgb8(90, 200, 110), UiShape::RoundedRect, bar.height * 0.5f);
    fillq.fill = UiFill::Horizontal;
    fillq.fillAmount = clamp01(progress);
    out.ui.push_back(fillq);
    Color ink = Color::rgb8(40, 50, 80);
    Rect title(card.x, card.y + card.height * 0.78f, card.width, card.height * 0.16f);
    appendScreenText(ad->kind == AdKind::Rewarded ? "Watch to get your reward" : "Advert", s * 0.055f, title,
                     ink, out);
    // The countdown: whole seconds left, in a ring that empties with them.
    Rect cd = advertCountdownRect(out.width, out.height);
    out.ui.push_back(rectQuad(cd, Color(1, 1, 1, 0.16f), UiShape::Circle));
    UiQuad ring = rectQuad(cd, Color::white(), UiShape::Ring);
    ring.cornerRadius = cd.width * 0.08f;
    ring.fill = UiFill::Radial;
    ring.fillOrigin = 2;
    // Uses the time left, so it shrinks while the bar grows. Without a duration it is 0 and the
    // ring is left out.
    ring.fillAmount =
        ad->durationSeconds > 0 ? clamp01(float(ad->remainingSeconds / ad->durationSeconds)) : 0;
    if (ring.fillAmount > 0) out.ui.push_back(ring);
    char seconds[16];
    // Rounds up so that 1 stays until the time is over: 4.2 seconds left shows 5. Taking off a
    // millionth first keeps a value a hair above 4 from showing 5, and at zero the result is still
    // 0.
    std::snprintf(seconds, sizeof seconds, "%d", int(std::ceil(std::max(0.0, ad->remainingSeconds) - 1e-6)));
    appendScreenText(seconds, cd.height * 0.5f, cd, Color::white(), out);
    // The close control: always there, so the player can leave (a rewarded advert closed early pays nothing).
    Rect c = advertCloseRect(out.width, out.height);
    out.ui.push_back(rectQuad(c, Color::white(), UiShape::Circle));
    for (int i = 0; i < 2; ++i) {
        // Two bars crossed at 45 degrees.
        Vec2 ctr = c.center();
        // These are half the length and half the thickness, as the corners go both ways from the
        // centre. A control 118.8 wide gets bars of about 62 by 13 pixels.
        float len = c.width * 0.26f, th = c.width * 0.055f;
        float a = (i == 0 ? 45.0f : -45.0f) * kDeg2Rad;
        // `u` runs along the bar and `v` is `u` turned a quarter counter-clockwise, so the corners
        // below come in the same order as an upright quad's.
        Vec2 u(std::cos(a), std::sin(a)), v(-u.y, u.x);
        UiQuad q;
        q.corners[0] = ctr - u * len - v * th;
        q.corners[1] = ctr - u * len + v * th;
        q.corners[2] = ctr + u * len + v * th;
        q.corners[3] = ctr + u * len - v * th;
        q.color = ink;
        out.ui.push_back(q);
    }
}

} // namespace eng
