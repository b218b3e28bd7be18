// Font backend: stb_truetype. Its functions stay private to this file so another user of the
// library elsewhere cannot clash with it.
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/font.h"
#include <fstream>
#include <iterator>
#include <optional>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace eng {

// Turns TrueType data into metrics, kerning and bitmaps at a requested pixel size. A load runs
// from loadAsset, which checks the JSON and reads the file, to fromBytes, which parses the data;
// defaultFont asks the live Content for one fixed font instead. Metric queries read font units
// from Impl and scale them on the spot, so a Font holds no size. The glyph index from glyph() is
// what rasterize and signedDistance expect.
ENG_ASSET_KIND(Font);

// `info` keeps a pointer into `bytes`, so the vector must stay alive and unchanged as long as the
// font is used, and a copied Impl would still point at the old buffer.
struct Font::Impl {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    // `px` is the em size, not the height from ascent to descent. With 2048 units per em, 32 px
    // gives 0.015625, so an ascent of 1900 units becomes 29.6875 px.
    float scale(float px) const { return stbtt_ScaleForMappingEmToPixels(&info, px); }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::fromBytes(std::vector<uint8_t> bytes, std::string name) {
    auto impl = std::make_unique<Impl>();
    // The bytes reach their final owner before parsing because stbtt_InitFont records their
    // address.
    impl->bytes = std::move(bytes);
    if (impl->bytes.empty()) return nullptr;
    // Index 0 picks the first font of a collection; a negative offset means the data is not a
    // recognised font.
    int offset = stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) return nullptr;
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    std::shared_ptr<Font> f(new Font());
    f->m_impl = std::move(impl);
    f->m_name = std::move(name);
    return f;
}

std::shared_ptr<Font> Font::loadAsset(const Json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("file") || !j["file"].is_string()) {
        ctx.error("expected {\"file\": \"<name>.ttf\"}");
        return nullptr;
    }
    // An unknown key is reported but does not stop the load.
    for (auto& [key, v] : j.items())
        if (key != "file") {
            ctx.field = key;
            ctx.error("unknown field");
        }
    ctx.field = "file";
    std::string file = j["file"].get<std::string>();
    // Subfolders such as "sub/a.ttf" pass; two dots in a row are refused anywhere, even in
    // "a..b.ttf".
    if (file.empty() || file.find("..") != std::string::npos || file.front() == '/') {
        ctx.error("'" + file + "' is not a file name inside fonts/");
        return nullptr;
    }
    std::string path =
        (ctx.content ? ctx.content->dir() : std::string(".")) + "/" + kAssetFolder + "/" + file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ctx.error("cannot read fonts/" + file);
        return nullptr;
    }
    // The extra parentheses stop this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto f = fromBytes(std::move(bytes), file);
    if (!f) ctx.error("fonts/" + file + " is not a TrueType font");
    ctx.field.clear();
    return f;
}

std::shared_ptr<const Font> Font::defaultFont() {
    Content* live = liveSystem<Content>();
    if (!live) return nullptr;
    Content& content = *live;
    // Remember a failure per content directory so a missing font is reported once, not per frame.
    static std::optional<std::string> s_failedDir;
    // Only the latest failed directory is kept, so switching to another one allows a new attempt.
    if (s_failedDir && *s_failedDir == content.dir()) return nullptr;
    std::vector<std::string> errors;
    LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = &content;
    ctx.file = "text";
    // The cast is unchecked and relies on the loader passed here being the one for Font.
    auto f = std::static_pointer_cast<const Font>(
        content.asset(kAssetFolder, "DejaVuSans", ctx, &eraseAssetLoad<Font>));
    if (!f) {
        s_failedDir = content.dir();
        log::error("no default font: %s", errors.empty() ? "fonts/DejaVuSans" : errors.front().c_str());
    }
    return f;
}

// Descent is normally negative, so a line's full height is ascent - descent + lineGap.
float Font::ascent(float px) const { return float(m_impl->ascent) * m_impl->scale(px); }
float Font::descent(float px) const { return float(m_impl->descent) * m_impl->scale(px); }
float Font::lineGap(float px) const { return float(m_impl->lineGap) * m_impl->scale(px); }

bool Font::hasGlyph(uint32_t codepoint) const {
    return stbtt_FindGlyphIndex(&m_impl->info, int(codepoint)) != 0;
}

// An unmapped codepoint gets index 0 and so the metrics of the font's missing-glyph shape.
GlyphMetrics Font::glyph(uint32_t codepoint, float px) const {
    GlyphMetrics g;
    float s = m_impl->scale(px);
    g.glyph = stbtt_FindGlyphIndex(&m_impl->info, int(codepoint));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&m_impl->info, g.glyph, &advance, &bearing);
    g.advance = float(advance) * s;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A glyph without an outline, such as a space, keeps the default box but still has its
    // advance.
    if (stbtt_GetGlyphBox(&m_impl->info, g.glyph, &x0, &y0, &x1, &y1)) {
        g.x0 = float(x0) * s;
        g.y0 = float(y0) * s;
        g.x1 = float(x1) * s;
        g.y1 = float(y1) * s;
    }
    return g;
}

// Takes codepoints, not glyph indices; the result is added to the left glyph's advance.
float Font::kerning(uint32_t left, uint32_t right, float px) const {
    return float(stbtt_GetCodepointKernAdvance(&m_impl->info, int(left), int(right))) * m_impl->scale(px);
}

// Takes ownership of `data`: copies the pixels, then frees it. Null gives a default bitmap.
static GlyphBitmap takeBitmap(unsigned char* data, int w, int h, int xoff, int yoff) {
    GlyphBitmap b;
    if (!data) return b;
    b.width = w;
    b.height = h;
    b.offsetX = xoff;
    b.offsetY = -yoff; // the backend counts down from the baseline
    b.pixels.assign(data, data + size_t(w) * size_t(h));
    stbtt_FreeBitmap(data, nullptr);
    return b;
}

GlyphBitmap Font::rasterize(int glyph, float px) const {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // A horizontal scale of 0 tells the library to reuse the vertical one.
    unsigned char* data =
        stbtt_GetGlyphBitmap(&m_impl->info, 0, m_impl->scale(px), glyph, &w, &h, &xoff, &yoff);
    return takeBitmap(data, w, h, xoff, yoff);
}

GlyphBitmap Font::signedDistance(int glyph, float px, int padding, float pixelDistScale) const {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The outline lies at 128 and values rise inwards by pixelDistScale per pixel. With 16, a
    // point 2 px inside gives 160 and one 8 px outside gives 0.
    unsigned char* data = stbtt_GetGlyphSDF(&m_impl->info, m_impl->scale(px), glyph, padding, 128,
                                            pixelDistScale, &w, &h, &xoff, &yoff);
    if (!data) return {};
    GlyphBitmap b;
    b.width = w;
    b.height = h;
    b.offsetX = xoff;
    b.offsetY = -yoff;
    b.pixels.assign(data, data + size_t(w) * size_t(h));
    stbtt_FreeSDF(data, nullptr);
    return b;
}

} // namespace eng
