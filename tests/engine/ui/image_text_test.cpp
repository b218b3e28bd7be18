/*
 * Checks which part of an image a fill leaves showing, how UTF-8 becomes code points, how text is
 * laid out in its rectangle, and how font files load or are refused. The TextTest cases run on the
 * UI fixture pointed at the shipped content directory, because they measure with the real default
 * font. The other tests work on a bare Image, on an engine of their own, on a temporary content
 * directory or directly on font bytes. Layout expectations are relations, or values computed from
 * the font's own metrics, rather than fixed glyph widths.
 */
#include "../../support/temp_content.h"
#include "engine/core/log.h"
#include "ui_fixture.h"
#include <fstream>
#include <iterator>

using namespace uitest;

TEST(ImageFill, FillAmountShowsThePartFromTheOrigin) {
    struct Case {
        FillMethod method;
        FillOrigin origin;
        bool clockwise;
        float amount;
        Vec2 uv;
        bool shown;
    };
    // The uv point runs from the bottom left, so a Horizontal fill of 0.3 from the Right shows x
    // above 0.7: 0.71 is in, 0.69 is out. Radial amounts are shares of a full turn about the
    // centre. From the Left, clockwise, the point (0, 0.4) lies about 11 degrees short of the full
    // circle, at roughly 0.97 of a turn, so 0.95 misses it and 1.0 reaches it.
    const Case cases[] = {
        {FillMethod::None, FillOrigin::Left, true, 0, {0.9f, 0.9f}, true},
        {FillMethod::Horizontal, FillOrigin::Left, true, 0.3f, {0.29f, 0.5f}, true},
        {FillMethod::Horizontal, FillOrigin::Left, true, 0.3f, {0.31f, 0.5f}, false},
        {FillMethod::Horizontal, FillOrigin::Right, true, 0.3f, {0.69f, 0.5f}, false},
        {FillMethod::Horizontal, FillOrigin::Right, true, 0.3f, {0.71f, 0.5f}, true},
        {FillMethod::Vertical, FillOrigin::Bottom, true, 0.5f, {0.5f, 0.49f}, true},
        {FillMethod::Vertical, FillOrigin::Bottom, true, 0.5f, {0.5f, 0.51f}, false},
        {FillMethod::Vertical, FillOrigin::Top, true, 0.5f, {0.5f, 0.51f}, true},
        {FillMethod::Vertical, FillOrigin::Top, true, 0.0f, {0.5f, 0.99f}, false},
        // Radial from the bottom, clockwise on screen: a quarter reaches the left side first.
        {FillMethod::Radial360, FillOrigin::Bottom, true, 0.26f, {0.0f, 0.5f}, true},
        {FillMethod::Radial360, FillOrigin::Bottom, true, 0.26f, {1.0f, 0.5f}, false},
        {FillMethod::Radial360, FillOrigin::Bottom, false, 0.26f, {1.0f, 0.5f}, true},
        {FillMethod::Radial360, FillOrigin::Top, true, 0.26f, {1.0f, 0.5f}, true},
        {FillMethod::Radial360, FillOrigin::Top, true, 0.24f, {1.0f, 0.5f}, false},
        {FillMethod::Radial360, FillOrigin::Right, true, 0.5f, {0.5f, 0.0f}, true},
        {FillMethod::Radial360, FillOrigin::Right, true, 0.5f, {0.5f, 1.0f}, false},
        {FillMethod::Radial360, FillOrigin::Left, true, 0.95f, {0.0f, 0.4f}, false},
        {FillMethod::Radial360, FillOrigin::Left, true, 1.0f, {0.0f, 0.4f}, true},
        {FillMethod::Radial360, FillOrigin::Left, true, 0.25f, {0.45f, 0.9f}, true},
        {FillMethod::Radial360, FillOrigin::Left, true, 0.0f, {0.5f, 0.5f}, false},
    };
    // The images belong to no scene object, so the answer has to come from the fill fields alone.
    // A fresh one per case keeps settings from carrying over.
    for (const Case& k : cases) {
        Image img;
        img.fillMethod = k.method;
        img.fillOrigin = k.origin;
        img.fillClockwise = k.clockwise;
        img.setFillAmount(k.amount);
        EXPECT_EQ(img.fillContains(k.uv), k.shown)
            << int(k.method) << " origin " << int(k.origin) << " amount " << k.amount << " at " << k.uv.x
            << ", " << k.uv.y;
    }
    // An amount above 1 is clamped when it is set. The linear rectangle then starts at 1 - 0.25 =
    // 0.75 for a fill from the right and keeps the full height.
    Image img;
    img.setFillAmount(1.7f);
    EXPECT_FLOAT_EQ(img.fillAmount, 1);
    img.fillMethod = FillMethod::Horizontal;
    img.fillOrigin = FillOrigin::Right;
    img.setFillAmount(0.25f);
    EXPECT_EQ(img.linearFillUv(), Rect(0.75f, 0, 0.25f, 1));
}

TEST(TextDecode, Utf8WithMalformedBytesReadAsReplacement) {
    // Each malformed byte gives its own U+FFFD, not one per broken sequence: the two bytes left of
    // a cut three-byte character give two. An overlong form must not decode to the character it
    // imitates, here 0x2F, and surrogates such as 0xD800 are refused in the same way.
    const std::pair<std::string, std::vector<uint32_t>> cases[] = {
        {"LEVEL 7", {'L', 'E', 'V', 'E', 'L', ' ', '7'}},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\x8E", {0xE9, 0x20AC, 0x1F48E}},
        {"a\xFFz", {'a', 0xFFFD, 'z'}},
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong slash
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate
        {"\xE2\x82", {0xFFFD, 0xFFFD}},             // cut short
    };
    for (auto& [in, want] : cases)
        EXPECT_EQ(decodeUtf8(in), want) << in;
}

struct TextTest : UiTest {
    TextTest() : UiTest(TB_CONTENT_DIR) {}
    // Leaves wrap and alignment at their defaults. The wrapping test depends on wrap being on by
    // default, since it expects several lines without setting it.
    Text* label(const char* s, Rect screen, int size) {
        Canvas* c = canvas("Canvas");
        Text* t = element(c, "Label", screen)->object()->addComponent<Text>();
        t->text = s;
        t->fontSize = size;
        return t;
    }
};

TEST_F(TextTest, LinesAreMeasuredWithTheShippedFontAndAligned) {
    const Font* font = Font::defaultFont().get();
    ASSERT_NE(font, nullptr);
    // Descent is negative because it is measured upward from the baseline, so a line's full height
    // is ascent minus descent.
    EXPECT_GT(font->ascent(40), 0);
    EXPECT_LT(font->descent(40), 0);
    EXPECT_TRUE(font->hasGlyph(0x20AC));

    Text* t = label("WIDE\nw", Rect(0, 0, 600, 300), 40);
    const Rect r = t->rectTransform()->rect();
    struct Case {
        TextAlignment a;
        float (*expectLeft)(const Rect&, float width);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    // Each gives the left edge of a line from that line's own width, so the two lines of different
    // width start at different places unless the text is left aligned.
    const Case cases[] = {
        {TextAlignment::UpperLeft, [](const Rect& r, float) { return r.x; }},
        {TextAlignment::MiddleCenter, [](const Rect& r, float w) { return r.center().x - w / 2; }},
        {TextAlignment::LowerRight, [](const Rect& r, float w) { return r.x + r.width - w; }},
    };
    for (const Case& k : cases) {
        t->alignment = k.a;
        // The layout is asked for again after each change of alignment, so this also checks that
        // the change takes effect without any further call.
        const TextLayout& L = t->layout();
        ASSERT_EQ(L.lines.size(), 2u);
        EXPECT_GT(L.lines[0].width, L.lines[1].width);
        for (const TextLine& line : L.lines)
            EXPECT_NEAR(line.left, k.expectLeft(r, line.width), 1e-3f);
        // The y axis points up, so the first line has the larger baseline and the difference is
        // one positive line height.
        EXPECT_NEAR(L.lines[0].baseline - L.lines[1].baseline, font->lineHeight(40), 1e-3f);
        // The text has six characters, but the line break produces no glyph.
        EXPECT_EQ(L.glyphs.size(), 5u);
        EXPECT_TRUE(L.fits);
    }
    // Vertical placement: the block hugs the top, sits around the middle or rests on the bottom.
    t->alignment = TextAlignment::UpperLeft;
    EXPECT_NEAR(t->layout().lines[0].baseline, r.y + r.height - font->ascent(40), 1e-3f);
    t->alignment = TextAlignment::LowerLeft;
    // Subtracting the negative descent lifts the last baseline above the bottom edge, leaving just
    // enough room for the descenders.
    EXPECT_NEAR(t->layout().lines[1].baseline, r.y - font->descent(40), 1e-3f);

    // Glyph quads advance left to right and sit on their line's baseline.
    const TextLayout& L = t->layout();
    // Glyphs 0 to 3 are the first line. Glyph 4 is the lone letter of the second line, where x
    // starts again from the left, so the loop stops before it.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_GT(L.glyphs[i].quad.x, L.glyphs[i - 1].quad.x);
    EXPECT_LT(L.glyphs[4].quad.y, L.glyphs[0].quad.y);
    EXPECT_FLOAT_EQ(L.glyphs[4].pen.y, L.lines[1].baseline);
}

TEST_F(TextTest, WrapsAtSpacesAndBestFitShrinksUntilItFits) {
    Text* t = label("TAKE THE GIFT NOW", Rect(0, 0, 260, 400), 60);
    const TextLayout& wrapped = t->layout();
    EXPECT_GE(wrapped.lines.size(), 2u);
    // The small margin over 260 absorbs float rounding in the summed widths.
    for (const TextLine& line : wrapped.lines)
        EXPECT_LE(line.width, 260.01f);
    EXPECT_TRUE(wrapped.fits);

    // A single word wider than the rectangle keeps its own line and does not fit.
    t->text = "UNBELIEVABLE";
    EXPECT_EQ(t->layout().lines.size(), 1u);
    EXPECT_FALSE(t->layout().fits);
    t->wrap = false;
    t->text = "TAKE THE GIFT NOW";
    EXPECT_EQ(t->layout().lines.size(), 1u);
    EXPECT_FALSE(t->layout().fits);

    // Best fit takes the largest whole size that fits, never above fontSize.
    t->bestFit = true;
    const TextLayout& fitted = t->layout();
    EXPECT_TRUE(fitted.fits);
    EXPECT_LT(fitted.fontSize, 60);
    const Rect r = t->rectTransform()->rect();
    const Font& f = *t->usedFont();
    // One size more must not fit with the same text and rectangle, which shows that the search
    // stopped at the largest size and not merely at one that fits.
    EXPECT_FALSE(layoutText(f, t->text, fitted.fontSize + 1, r, t->alignment, 1, false).fits);
    t->text = "OK";
    // Short text stays at 60: best fit shrinks text but does not enlarge it to fill the rectangle.
    EXPECT_EQ(t->layout().fontSize, 60);
    // When even the minimum does not fit, the minimum is used.
    t->text = std::string(200, 'W');
    // Wrapping is still off, so the 200 letters share one line. Even at 2 units each they would
    // need 400 of the 260 available, so no permitted size can fit.
    t->bestFitMinSize = 12;
    EXPECT_EQ(t->layout().fontSize, 12);
    EXPECT_FALSE(t->layout().fits);

    // The preferred size is the unwrapped text at the full size.
    t->text = "NO";
    // Best fit is still on with a minimum of 12, yet the height is that of one line at 60, so the
    // preferred size ignores the shrinking.
    Vec2 pref = t->preferredSize();
    EXPECT_NEAR(pref.y, f.ascent(60) - f.descent(60), 1e-3f);
    EXPECT_GT(pref.x, 0);
}

TEST_F(TextTest, LayoutFollowsChangesOfTextAndRectangle) {
    Text* t = label("99", Rect(0, 0, 400, 100), 40);
    t->alignment = TextAlignment::UpperLeft;
    float before = t->layout().lines[0].width;
    // The text is simply assigned, so the next layout() has to notice the change by itself. A
    // stale result would keep the old width.
    t->text = "100";
    float after = t->layout().lines[0].width;
    EXPECT_GT(after, before);
    float left = t->layout().lines[0].left;
    t->rectTransform()->setSizeWithCurrentAnchors(RectAxis::Horizontal, 600);
    // Widening from 400 to 600 adds 100 on each side of the centre, so in the label's own
    // coordinates the left edge moves by 100 and not by 200.
    EXPECT_NEAR(t->layout().lines[0].left, left - 100, 1e-3f);
}

TEST(TextWithoutFont, MissingDefaultFontIsReportedOnceAndLaysOutNothing) {
    // Clearing the log before the engine starts makes the final count cover startup as well as
    // both layouts.
    log::resetCounters();
    EngineConfig cfg;
    cfg.contentDir = "/nonexistent-content";
    Engine engine(cfg);
    auto* c = SceneObject::create("Canvas")->addComponent<Canvas>();
    Text* t = SceneObject::create("Label", &c->transform())->addComponent<Text>();
    t->object()->addComponent<RectTransform>();
    t->text = "HELLO";
    EXPECT_TRUE(t->layout().glyphs.empty());
    // Changing the text asks for a new layout, which again finds no font. The error count must
    // still be one afterwards.
    t->text = "AGAIN";
    EXPECT_TRUE(t->layout().lines.empty());
    EXPECT_EQ(log::errors().size(), 1u);
}

TEST(FontLoading, BrokenFontFilesAreNamedContentErrors) {
    std::ifstream in(std::string(TB_CONTENT_DIR) + "/fonts/DejaVuSans.ttf", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cases below cut and patch this string at fixed distances. Going on with an empty or tiny
    // file would index past its end and make the size minus 4096 wrap around.
    ASSERT_GT(good.size(), 100000u);
    struct Case {
        const char* name;
        std::string bytes;
        bool refused; // false: FreeType may read what is left, and then every glyph must draw safely
    };
    std::string flipped = good;
    // A font file starts with a 12-byte header followed by 16-byte table records, each holding a
    // big-endian offset at byte 8. Setting its top byte to 0x7F puts the table beyond two billion
    // bytes.
    for (size_t i = 12; i < 12 + 16 * 20; i += 16) flipped[i + 8] = '\x7f'; // table offsets far past the end
    const Case cases[] = {
        {"empty", "", true},
        {"text", "not a font at all", true},
        {"header only", good.substr(0, 200), true},
        {"cut in half", good.substr(0, good.size() / 2), true},
        {"table offsets past the end", flipped, true},
        {"cut near the end", good.substr(0, good.size() - 4096), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempContent tc;
        tc.write("fonts/Broken.json", R"({"file": "Broken.ttf"})");
        tc.write("fonts/Broken.ttf", c.bytes);
        Content content(tc.path());
        std::vector<std::string> errors;
        bool ok = content.validateAll(errors);
        // A case with refused set to false may go either way. If it loads, its glyphs are drawn;
        // if not, it falls through to the same error checks as the others.
        if (ok) {
            EXPECT_FALSE(c.refused);
            LoadContext ctx;
            ctx.errors = &errors;
            ctx.content = &content;
            auto font = loadAssetByName<Font>("Broken", ctx);
            ASSERT_NE(font, nullptr);
            // There is no expectation in this loop: it passes if measuring and drawing get through
            // whatever glyph data the cut has left.
            for (uint32_t cp = 32; cp < 0x2200; ++cp) {
                GlyphMetrics g = font->glyph(cp, 40);
                font->rasterize(g.glyph, 40);
            }
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << errors[0];
        // Searching backwards from position 0 makes this a prefix test. It fixes the file, field
        // and font named in the message and leaves the reason after them open.
        EXPECT_EQ(errors[0].rfind("fonts/Broken.json: file: fonts/Broken.ttf is not a usable font: ", 0), 0u)
            << errors[0];
    }
    // The shipped font loads.
    std::string error;
    EXPECT_NE(Font::fromBytes(std::vector<uint8_t>(good.begin(), good.end()), "DejaVuSans.ttf", error), nullptr)
        << error;
}

TEST(FontLoading, GlyphsReachingFarOutsideTheirEmAreNotRasterised) {
    // The fuzzers' seed font with 16 units per em: its 600-unit glyphs span 37 ems.
    std::ifstream in(std::string(TB_SOURCE_DIR) + "/fuzz/corpus/font/seed.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 12u);
    // The table count is the big-endian number in bytes 4 and 5. The loop walks the records to
    // find the offset of the head table, and 0 means not found, since the file's own header sits
    // there.
    const size_t tables = size_t(bytes[4]) << 8 | bytes[5];
    size_t head = 0;
    for (size_t i = 0; i < tables; ++i)
        if (std::string(reinterpret_cast<const char*>(&bytes[12 + 16 * i]), 4) == "head")
            head = size_t(bytes[12 + 16 * i + 8]) << 24 | size_t(bytes[12 + 16 * i + 9]) << 16 |
                   size_t(bytes[12 + 16 * i + 10]) << 8 | bytes[12 + 16 * i + 11];
    ASSERT_GT(head, 0u);
    // Units per em is the two-byte number at offset 18 of the head table, so these bytes make it
    // 16. The table's checksum is not updated, and the font is still expected to load.
    bytes[head + 18] = 0;
    bytes[head + 19] = 16;
    std::string error;
    auto font = Font::fromBytes(bytes, "seed.ttf", error);
    ASSERT_NE(font, nullptr) << error;
    const int a = font->glyph('A', 1).glyph;
    // Glyph 0 stands for a missing character, and drawing it would say nothing about the oversized
    // letter.
    ASSERT_NE(a, 0);
    EXPECT_GT(font->rasterize(a, 20).width, 0);   // 740 pixels wide: drawn
    EXPECT_EQ(font->rasterize(a, 1000).width, 0); // 37,500 pixels wide: refused before any bitmap
}
