/*
 * Turns a string into positioned glyph quads grouped by line, and keeps the latest result in each
 * text component. The characters are measured once at one pixel per em, split into line ranges,
 * then placed in the rectangle at a given pixel size. Because the measurement does not depend on
 * size, best fit can try several sizes on the same one. Layout is redone only when an input
 * recorded in the cache key has changed.
 */
#include "engine/ui/text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_order.h"
#include <algorithm>

namespace eng {

ENG_COMPONENT(Text, kUiExecutionOrder);

namespace {

bool isSpace(uint32_t c) { return c == ' ' || c == '\t'; }

// Per-character advances in em units (scaled by the size later: metrics are linear in size).
struct Measured {
    // The three vectors run in parallel: index i is the same character in each, and line ranges
    // index them too.
    std::vector<uint32_t> cps;
    std::vector<GlyphMetrics> glyphs; // at 1 px per em
    std::vector<float> kern;          // kerning into character i from i - 1 (0 at line starts)
};

// Carriage returns are dropped, so "\r\n" breaks a line once. Newlines stay in, with zero metrics,
// to keep the indices aligned. A tab is as wide as a space.
Measured measure(const Font& font, const std::string& text) {
    Measured m;
    for (uint32_t c : decodeUtf8(text))
        if (c != '\r') m.cps.push_back(c);
    m.glyphs.resize(m.cps.size());
    m.kern.assign(m.cps.size(), 0);
    for (size_t i = 0; i < m.cps.size(); ++i) {
        if (m.cps[i] == '\n') continue;
        m.glyphs[i] = font.glyph(m.cps[i] == '\t' ? ' ' : m.cps[i], 1);
        if (i > 0 && m.cps[i - 1] != '\n') m.kern[i] = font.kerning(m.cps[i - 1], m.cps[i], 1);
    }
    return m;
}

struct LineRange {
    size_t begin, end;
};

// Advance width of [b, e) in em units.
float width(const Measured& m, size_t b, size_t e) {
    float w = 0;
    for (size_t i = b; i < e; ++i)
        w += (i > b ? m.kern[i] : 0) + m.glyphs[i].advance;
    return w;
}

// There is always at least one range: empty text gives one empty line, and "a\n" gives {0,1} and
// {2,2}. Ranges exclude the newline and the spaces at a wrap. With 0.5 em characters and a limit
// of 2, "aa bb" measures 2.5 and splits into {0,2} and {3,5}.
std::vector<LineRange> breakLines(const Measured& m, float maxWidthEm, bool wrap) {
    std::vector<LineRange> lines;
    size_t n = m.cps.size(), p = 0;
    while (true) {
        size_t q = p;
        while (q < n && m.cps[q] != '\n')
            ++q;
        if (!wrap) {
            lines.push_back({p, q});
        } else {
            // Greedy over words; the first line of a paragraph keeps its leading spaces.
            size_t lineBegin = p, lineEnd = p, i = p;
            bool hasWord = false;
            while (i < q) {
                size_t ws = i;
                while (ws < q && isSpace(m.cps[ws]))
                    ++ws;
                // Only trailing spaces remain, so lineEnd stays at the last word and they add no
                // width.
                if (ws == q) break;
                size_t we = ws;
                while (we < q && !isSpace(m.cps[we]))
                    ++we;
                // Without hasWord, a first word that is too wide would push an empty line before
                // itself. Such a word stays whole and overflows.
                if (hasWord && width(m, lineBegin, we) > maxWidthEm) {
                    lines.push_back({lineBegin, lineEnd});
                    lineBegin = ws;
                }
                lineEnd = we;
                hasWord = true;
                i = we;
            }
            lines.push_back({lineBegin, hasWord ? lineEnd : q});
        }
        if (q >= n) break;
        p = q + 1;
    }
    return lines;
}

TextLayout layoutMeasured(const Font& font, const Measured& m, float px, const Rect& rect,
                          TextAlignment alignment, float lineSpacing, bool wrap) {
    TextLayout out;
    out.fontSize = px;
    out.lineHeight = font.lineHeight(px) * lineSpacing;
    float ascent = font.ascent(px), descent = font.descent(px);
    std::vector<LineRange> ranges = breakLines(m, px > 0 ? rect.width / px : 0, wrap);

    // The last line adds only ascent minus descent, not a full step: three lines with a step of
    // 12, ascent 8 and descent -2 make 34.
    float blockHeight = ranges.empty() ? 0 : float(ranges.size() - 1) * out.lineHeight + (ascent - descent);
    // Relies on the enum's order, three columns per row from the top: value 5 is column 2, row 1,
    // so right and middle.
    int col = int(alignment) % 3, row = int(alignment) / 3;
    float top = row == 0   ? rect.y + rect.height
                : row == 1 ? rect.y + rect.height * 0.5f + blockHeight * 0.5f
                           : rect.y + blockHeight;
    float widest = 0;
    const float eps = 0.01f;
    for (size_t li = 0; li < ranges.size(); ++li) {
        const LineRange& r = ranges[li];
        TextLine line;
        line.width = width(m, r.begin, r.end) * px;
        line.baseline = top - ascent - float(li) * out.lineHeight;
        line.left = col == 0   ? rect.x
                    : col == 1 ? rect.x + (rect.width - line.width) * 0.5f
                               : rect.x + rect.width - line.width;
        line.firstGlyph = out.glyphs.size();
        widest = std::max(widest, line.width);
        if (line.width > rect.width + eps) out.fits = false;
        float pen = line.left;
        for (size_t i = r.begin; i < r.end; ++i) {
            if (i > r.begin) pen += m.kern[i] * px;
            const GlyphMetrics& g = m.glyphs[i];
            // Blank glyphs get no quad but still move the pen, so glyphCount can be smaller than
            // the line's character count.
            if (!isSpace(m.cps[i]) && g.x1 > g.x0) {
                TextGlyph tg;
                tg.codepoint = m.cps[i];
                tg.glyph = g.glyph;
                tg.pen = {pen, line.baseline};
                tg.quad =
                    Rect(pen + g.x0 * px, line.baseline + g.y0 * px, (g.x1 - g.x0) * px, (g.y1 - g.y0) * px);
                tg.line = int(li);
                out.glyphs.push_back(tg);
            }
            pen += g.advance * px;
        }
        line.glyphCount = out.glyphs.size() - line.firstGlyph;
        out.lines.push_back(line);
    }
    out.extent = {widest, blockHeight};
    if (blockHeight > rect.height + eps) out.fits = false;
    return out;
}

} // namespace

TextLayout layoutText(const Font& font, const std::string& text, float px, const Rect& rect,
                      TextAlignment alignment, float lineSpacing, bool wrap) {
    return layoutMeasured(font, measure(font, text), px, rect, alignment, lineSpacing, wrap);
}

const Font* Text::usedFont() const {
    // The default font is kept alive by the engine's content, which caches it.
    return font ? font.get() : Font::defaultFont().get();
}

// The returned reference is to the cached layout, whose contents the next rebuild replaces. A new
// field that affects placement must join both the comparison and the key copy, or edits to it will
// show stale text.
const TextLayout& Text::layout() const {
    const Font* font = usedFont();
    Rect rect;
    if (RectTransform* rt = rectTransform()) rect = rt->rect();
    // Compared field by field before anything is copied: an unchanged label costs no allocation.
    if (m_valid && m_key.text == text && m_key.font == font && m_key.fontSize == fontSize &&
        m_key.bestFitMinSize == bestFitMinSize && m_key.alignment == alignment &&
        m_key.lineSpacing == lineSpacing && m_key.wrap == wrap && m_key.bestFit == bestFit && m_key.rect == rect)
        return m_layout;
    Key& key = m_key;
    key.text = text;
    key.font = font;
    key.fontSize = fontSize;
    key.bestFitMinSize = bestFitMinSize;
    key.alignment = alignment;
    key.lineSpacing = lineSpacing;
    key.wrap = wrap;
    key.bestFit = bestFit;
    key.rect = rect;
    m_valid = true;
    m_layout = TextLayout{};
    // The empty layout is cached as well; a font turning up later changes the key and triggers a
    // rebuild.
    if (!key.font) return m_layout;
    const Font& f = *key.font;
    Measured m = measure(f, text);
    auto at = [&](int px) { return layoutMeasured(f, m, float(px), key.rect, alignment, lineSpacing, wrap); };
    if (!bestFit) {
        m_layout = at(fontSize);
        return m_layout;
    }
    // The largest whole size between the minimum and fontSize that fits.
    int lo = std::max(1, std::min(bestFitMinSize, fontSize)), hi = fontSize - 1;
    TextLayout best = at(fontSize);
    if (!best.fits) {
        best = at(lo);
        // Here lo always fits and best is its layout; if even the minimum overflows, it is used
        // anyway. Rounding mid up guarantees progress: with lo 23 and hi 24, rounding down would
        // try 23 forever.
        while (best.fits && lo < hi) {
            int mid = (lo + hi + 1) / 2;
            TextLayout t = at(mid);
            if (t.fits) {
                lo = mid;
                best = std::move(t);
            } else {
                hi = mid - 1;
            }
        }
    }
    m_layout = std::move(best);
    return m_layout;
}

// Measures at fontSize even when best fit is on, breaking only at newlines. It bypasses the cache,
// so each call measures the text again.
Vec2 Text::preferredSize() const {
    const Font* f = usedFont();
    if (!f) return {};
    return layoutText(*f, text, float(fontSize), Rect(0, 0, 1e9f, 1e9f), TextAlignment::UpperLeft,
                      lineSpacing, false)
        .extent;
}

void Text::reflect(ComponentReflector& r) {
    Graphic::reflect(r);
    r.field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("lineSpacing", &Text::lineSpacing)
        .field("wrap", &Text::wrap)
        .field("bestFit", &Text::bestFit)
        .field("bestFitMinSize", &Text::bestFitMinSize)
        .field("outline", &Text::outline)
        .field("outlineColor", &Text::outlineColor)
        .field("outlineWidth", &Text::outlineWidth);
}

} // namespace eng
