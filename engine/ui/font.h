#pragma once
// A TrueType font shipped under content/fonts/: content/fonts/<name>.json names the file,
//   {"file": "DejaVuSans.ttf"}
// and the font answers metrics at any pixel size (one em = `px`) and rasterises glyphs for the
// renderer. The font backend lives in one .cpp; nothing here names it.
#include "engine/content/field_codecs.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct GlyphMetrics {
    int glyph = 0;                        // glyph index; 0 is the font's missing-glyph box
    float advance = 0;                    // pen advance
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // ink box relative to the pen on the baseline, y up
};

// An 8-bit coverage (or signed distance) bitmap; row 0 is the top row.
struct GlyphBitmap {
    int width = 0, height = 0;
    int offsetX = 0, offsetY = 0; // top-left corner relative to the pen on the baseline, y up
    std::vector<uint8_t> pixels;
};

class Font {
public:
    static constexpr const char* kAssetFolder = "fonts";
    static std::shared_ptr<Font> loadAsset(const Json& file, LoadContext& ctx);
    // The engine's default font (fonts/DejaVuSans); null, with one logged error, when the
    // content directory does not ship it.
    static std::shared_ptr<const Font> defaultFont();
    // From TrueType or OpenType bytes; null, with the reason, when they are not a usable font (every
    // glyph is read once here, so a damaged file is refused now rather than drawn wrong later).
    static std::shared_ptr<Font> fromBytes(std::vector<uint8_t> bytes, std::string name, std::string& error);

    ~Font();
    const std::string& name() const { return m_name; }

    // Vertical metrics at `px`: ascent above the baseline (positive), descent below (negative).
    float ascent(float px) const;
    float descent(float px) const;
    float lineGap(float px) const;
    float lineHeight(float px) const { return ascent(px) - descent(px) + lineGap(px); }

    bool hasGlyph(uint32_t codepoint) const;
    GlyphMetrics glyph(uint32_t codepoint, float px) const;
    float kerning(uint32_t left, uint32_t right, float px) const;

    // Coverage of one glyph at `px`; empty for a blank glyph or a size too large to draw.
    GlyphBitmap rasterize(int glyph, float px) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_name;
};

} // namespace eng
