// Font files from hostile bytes: loading either refuses them with a reason or gives a font whose
// every query (metrics, glyphs, kerning, coverage) stays inside its data.
#include "engine/ui/font.h"
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto font = eng::Font::fromBytes(std::vector<uint8_t>(data, data + size), "fuzz.ttf", error);
    if (!font) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    font->lineHeight(32);
    const uint32_t text[] = {'A', 'V', 'a', 'W', '0', ' ', 0xE9, 0x20AC, 0x4E2D, 0x1F600};
    uint32_t previous = 0;
    for (uint32_t cp : text) {
        font->hasGlyph(cp);
        eng::GlyphMetrics g = font->glyph(cp, 24);
        font->kerning(previous, cp, 24);
        font->rasterize(g.glyph, 24);
        previous = cp;
    }
    return 0;
}
