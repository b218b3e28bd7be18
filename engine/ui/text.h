#pragma once
// A UTF-8 label laid out in its rectangle with the metrics of a shipped font.
//
// Layout: lines break at "\n" and, with `wrap`, at spaces before the rectangle's width (a word
// longer than the width keeps a line of its own). Lines are aligned inside the rectangle by
// `alignment`. With `bestFit` the size drops from `fontSize` towards `bestFitMinSize` until the
// text fits the rectangle. The outline is drawn by the renderer around every glyph.
#include "engine/core/utf8.h"
#include "engine/math/geometry.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
template <> struct EnumNames<TextAlignment> {
    static constexpr std::pair<const char*, TextAlignment> values[] = {
        {"UpperLeft", TextAlignment::UpperLeft},       {"UpperCenter", TextAlignment::UpperCenter},
        {"UpperRight", TextAlignment::UpperRight},     {"MiddleLeft", TextAlignment::MiddleLeft},
        {"MiddleCenter", TextAlignment::MiddleCenter}, {"MiddleRight", TextAlignment::MiddleRight},
        {"LowerLeft", TextAlignment::LowerLeft},       {"LowerCenter", TextAlignment::LowerCenter},
        {"LowerRight", TextAlignment::LowerRight}};
};

struct TextGlyph {
    uint32_t codepoint = 0;
    int glyph = 0; // font glyph index
    Rect quad;     // ink box in the element's local rectangle space (y up)
    Vec2 pen;      // pen position on the baseline, same space
    int line = 0;
};

struct TextLine {
    size_t firstGlyph = 0, glyphCount = 0;
    float width = 0;    // advance width of the line
    float baseline = 0; // y of the baseline in local space
    float left = 0;     // x where the line starts
};

struct TextLayout {
    float fontSize = 0; // the size used (below fontSize after a best-fit shrink)
    float lineHeight = 0;
    std::vector<TextGlyph> glyphs; // spaces and line breaks have none
    std::vector<TextLine> lines;
    Vec2 extent;      // width of the widest line, height of all lines
    bool fits = true; // the text fits the rectangle at this size
};

class Text : public Graphic {
public:
    Text() { takesTouches = false; } // labels on buttons let the touch reach the button's image

    std::string text;
    std::shared_ptr<const Font> font; // null: the default font
    int fontSize = 40;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    float lineSpacing = 1;
    bool wrap = true;
    bool bestFit = false;
    int bestFitMinSize = 10;
    bool outline = false;
    Color outlineColor = Color::black();
    float outlineWidth = 2; // canvas units

    void setText(std::string s) { text = std::move(s); }
    const Font* usedFont() const;
    // The layout for the current text, size and rectangle; recomputed only when one of them changed.
    const TextLayout& layout() const;
    // The size of the text on one line per "\n" at `fontSize`, without wrapping or fitting.
    Vec2 preferredSize() const;

    static void reflect(ComponentReflector& r);

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0, bestFitMinSize = 0;
        TextAlignment alignment{};
        float lineSpacing = 0;
        bool wrap = false, bestFit = false;
        Rect rect;
    };
    mutable Key m_key;
    mutable TextLayout m_layout;
    mutable bool m_valid = false;
};

// Lays `text` out in `rect` at exactly `px` (no fitting).
TextLayout layoutText(const Font& font, const std::string& text, float px, const Rect& rect,
                      TextAlignment alignment, float lineSpacing, bool wrap);

} // namespace eng
