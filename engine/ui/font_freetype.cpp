// Font backend: FreeType. It reads font files defensively (it is fuzzed for exactly that), and the
// font is still checked once at load: every glyph's outline must load, so a truncated or damaged
// file is a content error at load time rather than missing text later.
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/font.h"
#include <fstream>
#include <iterator>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace eng {

ENG_ASSET_KIND(Font);

// Larger glyphs than this, in em size or in ink, are never drawn (the glyph atlas refuses them long
// before), so they are not rasterised either: they must not become huge allocations.
constexpr float kMaxRasterPx = 2048;

struct Font::Impl {
    std::vector<uint8_t> bytes; // FreeType reads the face from these for as long as it lives
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float unitsPerEm = 1;

    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    float scale(float px) const { return px / unitsPerEm; }
    // Loads a glyph's outline in font units; false when the glyph's data is damaged.
    bool loadUnscaled(FT_UInt glyph) const { return FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0; }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::fromBytes(std::vector<uint8_t> bytes, std::string name, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    if (impl->bytes.empty()) {
        error = "the file is empty";
        return nullptr;
    }
    if (FT_Init_FreeType(&impl->library) != 0) {
        error = "the font library could not start";
        return nullptr;
    }
    if (FT_New_Memory_Face(impl->library, impl->bytes.data(), FT_Long(impl->bytes.size()), 0, &impl->face) != 0) {
        error = "not a font file FreeType can read";
        return nullptr;
    }
    FT_Face face = impl->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        error = "not a scalable outline font";
        return nullptr;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        error = "no Unicode character map";
        return nullptr;
    }
    for (FT_Long g = 0; g < face->num_glyphs; ++g)
        if (!impl->loadUnscaled(FT_UInt(g))) {
            error = "glyph " + std::to_string(g) + " is damaged (a truncated or corrupt file)";
            return nullptr;
        }
    impl->unitsPerEm = float(face->units_per_EM);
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
    for (auto& [key, v] : j.items())
        if (key != "file") {
            ctx.field = key;
            ctx.error("unknown field");
        }
    ctx.field = "file";
    std::string file = j["file"].get<std::string>();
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
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto f = fromBytes(std::move(bytes), file, why);
    if (!f) ctx.error("fonts/" + file + " is not a usable font: " + why);
    ctx.field.clear();
    return f;
}

std::shared_ptr<const Font> Font::defaultFont() {
    Content* live = liveSystem<Content>();
    if (!live) return nullptr;
    Content& content = *live;
    // Remember a failure per content directory so a missing font is reported once, not per frame.
    static std::optional<std::string> s_failedDir;
    if (s_failedDir && *s_failedDir == content.dir()) return nullptr;
    // Texts ask for it every frame, and the content's lookup builds its key: keep the answer for
    // the live content (the content's cache owns the font, so it expires with it).
    static const Content* s_foundIn = nullptr;
    static std::weak_ptr<const Font> s_found;
    if (s_foundIn == &content)
        if (auto f = s_found.lock()) return f;
    std::vector<std::string> errors;
    LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = &content;
    ctx.file = "text";
    auto f = std::static_pointer_cast<const Font>(
        content.asset(kAssetFolder, "DejaVuSans", ctx, &eraseAssetLoad<Font>));
    if (!f) {
        s_failedDir = content.dir();
        log::error("no default font: %s", errors.empty() ? "fonts/DejaVuSans" : errors.front().c_str());
    }
    s_foundIn = &content;
    s_found = f;
    return f;
}

// Vertical metrics from the font's horizontal header, as the layout expects: the line height is
// ascent - descent + line gap.
float Font::ascent(float px) const { return float(m_impl->face->ascender) * m_impl->scale(px); }
float Font::descent(float px) const { return float(m_impl->face->descender) * m_impl->scale(px); }
float Font::lineGap(float px) const {
    const FT_Face f = m_impl->face;
    return float(f->height - (f->ascender - f->descender)) * m_impl->scale(px);
}

bool Font::hasGlyph(uint32_t codepoint) const { return FT_Get_Char_Index(m_impl->face, codepoint) != 0; }

GlyphMetrics Font::glyph(uint32_t codepoint, float px) const {
    GlyphMetrics g;
    g.glyph = int(FT_Get_Char_Index(m_impl->face, codepoint));
    if (!m_impl->loadUnscaled(FT_UInt(g.glyph))) return g;
    const FT_GlyphSlot slot = m_impl->face->glyph;
    float s = m_impl->scale(px);
    g.advance = float(slot->metrics.horiAdvance) * s;
    if (slot->outline.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        g.x0 = float(box.xMin) * s;
        g.y0 = float(box.yMin) * s;
        g.x1 = float(box.xMax) * s;
        g.y1 = float(box.yMax) * s;
    }
    return g;
}

float Font::kerning(uint32_t left, uint32_t right, float px) const {
    FT_Face f = m_impl->face;
    if (!FT_HAS_KERNING(f)) return 0;
    FT_Vector k{};
    if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_UNSCALED, &k) != 0)
        return 0;
    return float(k.x) * m_impl->scale(px);
}

GlyphBitmap Font::rasterize(int glyph, float px) const {
    GlyphBitmap b;
    FT_Face f = m_impl->face;
    if (!(px > 0 && px <= kMaxRasterPx)) return b;
    // Unhinted, as the layout measures: the drawn glyph matches its measured box at every size.
    if (FT_Set_Char_Size(f, 0, FT_F26Dot6(px * 64 + 0.5f), 72, 72) != 0 ||
        FT_Load_Glyph(f, FT_UInt(glyph), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return b;
    // A font's outline may reach far outside its em: its bitmap is sized before it is made, so a
    // damaged or hostile glyph cannot ask for gigabytes.
    FT_BBox box;
    FT_Outline_Get_CBox(&f->glyph->outline, &box);
    const double limit = double(kMaxRasterPx) * 64;
    if (double(box.xMax) - double(box.xMin) > limit || double(box.yMax) - double(box.yMin) > limit ||
        FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return b;
    const FT_Bitmap& bm = f->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return b;
    b.width = int(bm.width);
    b.height = int(bm.rows);
    b.offsetX = f->glyph->bitmap_left;
    b.offsetY = f->glyph->bitmap_top;
    b.pixels.resize(size_t(b.width) * size_t(b.height));
    for (int y = 0; y < b.height; ++y) {
        const uint8_t* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
        std::copy(row, row + b.width, b.pixels.begin() + std::ptrdiff_t(y) * b.width);
    }
    return b;
}

} // namespace eng
