/*
 * Checks that rectangles described by anchors, pivot, size and offsets land on the right screen
 * pixels, on their own, nested, under a scaled canvas, and when built from JSON or copied. Apart
 * from the load-error test, the tests place elements under a canvas and read them back with
 * getWorldCorners, whose order is bottom-left, top-left, top-right, bottom-right. World units are
 * screen pixels with y pointing up. Expected values assume a 1080 x 1920 screen at canvas scale 1,
 * except where the scaling test sets another screen and then restores it.
 */
#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// Compares to within a thousandth of a pixel and ignores z, which plays no part in where a corner
// shows on screen.
void expectXY(Vec3 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// The anchored position is the offset of the pivot from its anchor point, and sizeDelta is added
// to the span between the anchors, so it can be negative on a stretched axis. Three corners settle
// the rectangle, so the fourth is not listed.
struct CornerCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Vec3 scale;
    float rollDegrees;
    Vec2 bottomLeft, topLeft, topRight;
};

} // namespace

using RectTransformTest = UiTest;

TEST_F(RectTransformTest, WorldCornersAreScreenPixelsUnderAnchorsPivotAndScale) {
    // In the first case the anchor is the screen centre (540, 960), so a 100 x 50 rectangle starts
    // at 540 - 50 = 490 and 960 - 25 = 935. In the one stretched along x, the width is 1080 - 80 =
    // 1000 and the middle lies at y = 960 + 100, which gives 40 to 1040 across and 1040 to 1080
    // up. Scaling works about the pivot, so that point stays put while the rest moves.
    const CornerCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {1, 1, 1},
         0,
         {490, 935},
         {490, 985},
         {590, 985}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -30},
         {100, 50},
         {1, 1, 1},
         0,
         {960, 1840},
         {960, 1890},
         {1060, 1890}},
        {"stretched 5 beyond every edge",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {10, 10},
         {1, 1, 1},
         0,
         {-5, -5},
         {-5, 1925},
         {1085, 1925}},
        {"bottom-left pivot scaled twice",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 100},
         {2, 2, 1},
         0,
         {10, 20},
         {10, 220},
         {210, 220}},
        {"scale about a corner pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {100, 100},
         {0.5f, 0.5f, 1},
         0,
         {540, 960},
         {540, 1010},
         {590, 1010}},
        {"stretched along x only",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0.5f},
         {0, 100},
         {-80, 40},
         {1, 1, 1},
         0,
         {40, 1040},
         {40, 1080},
         {1040, 1080}},
        // Roll turns counter-clockwise on screen: the bottom-left corner ends up at the bottom-right.
        {"rolled 90 degrees",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {1, 1, 1},
         90,
         {565, 910},
         {515, 910},
         {515, 1010}},
    };
    // One canvas serves all cases. The elements are siblings and do not influence each other's
    // placement.
    Canvas* c = canvas("Canvas");
    for (const CornerCase& k : cases) {
        SceneObject* o = SceneObject::create(k.name, &c->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->setAnchors(k.anchorMin, k.anchorMax);
        rt->setPivot(k.pivot);
        rt->setSizeDelta(k.sizeDelta);
        rt->setAnchoredPosition(k.anchored);
        o->transform().setLocalScale(k.scale);
        o->transform().setLocalEulerAngles({0, 0, k.rollDegrees});
        Vec3 w[4];
        rt->getWorldCorners(w);
        expectXY(w[0], k.bottomLeft, std::string(k.name) + ": bottom-left");
        expectXY(w[1], k.topLeft, std::string(k.name) + ": top-left");
        expectXY(w[2], k.topRight, std::string(k.name) + ": top-right");
        // Scale and roll are applied after the position is set and must leave the anchored
        // position as it was given.
        EXPECT_NEAR(rt->anchoredPosition().x, k.anchored.x, 1e-3f) << k.name;
        EXPECT_NEAR(rt->anchoredPosition().y, k.anchored.y, 1e-3f) << k.name;
    }
}

TEST_F(RectTransformTest, NestedRectanglesLayOutInTheirParentsRectangle) {
    Canvas* c = canvas("Canvas");
    // A 400 x 200 panel whose pivot is its bottom-left corner, at screen (100, 300).
    RectTransform* panel = SceneObject::create("Panel", &c->transform())->addComponent<RectTransform>();
    // Both anchors on the parent's bottom-left corner make sizeDelta the plain size, and with the
    // pivot there too the anchored position is that corner's place on screen.
    panel->setAnchors({0, 0}, {0, 0});
    panel->setPivot({0, 0});
    panel->setSizeDelta({400, 200});
    panel->setAnchoredPosition({100, 300});
    // A child pinned 10 units inside the panel's top-left corner.
    RectTransform* badge = SceneObject::create("Badge", &panel->transform())->addComponent<RectTransform>();
    badge->setAnchors({0, 1}, {0, 1});
    badge->setPivot({0, 1});
    badge->setSizeDelta({50, 20});
    badge->setAnchoredPosition({10, -10});
    Vec3 w[4];
    badge->getWorldCorners(w);
    // The panel's top-left corner is at (100, 300 + 200), and the badge sits 10 to the right of it
    // and 10 below.
    expectXY(w[1], {110, 490}, "badge top-left");

    // Widening the panel from its left edge keeps the badge at the same distance from that edge;
    // a child pinned to the right edge travels with it.
    RectTransform* close = SceneObject::create("Close", &panel->transform())->addComponent<RectTransform>();
    close->setAnchors({1, 1}, {1, 1});
    close->setPivot({1, 1});
    close->setSizeDelta({30, 30});
    close->setAnchoredPosition({0, 0});
    // The panel's pivot is on its left edge, so all the growth goes to the right: the left edge
    // stays at 100 and the right edge moves from 500 to 700.
    panel->setSizeWithCurrentAnchors(RectAxis::Horizontal, 600);
    EXPECT_FLOAT_EQ(panel->rect().width, 600);
    badge->getWorldCorners(w);
    expectXY(w[1], {110, 490}, "badge after widening");
    close->getWorldCorners(w);
    expectXY(w[2], {700, 500}, "close button after widening");

    // Offsets of a stretched child follow the parent's size.
    RectTransform* fill = SceneObject::create("Fill", &panel->transform())->addComponent<RectTransform>();
    fill->setAnchors({0, 0}, {1, 1});
    // For a stretched child the offsets are the distances of its corners from the matching corners
    // of the parent. Insets of 4 on every side leave 600 - 8 = 592 by 200 - 8 = 192.
    fill->setOffsetMin({4, 4});
    fill->setOffsetMax({-4, -4});
    EXPECT_FLOAT_EQ(fill->rect().width, 592);
    EXPECT_FLOAT_EQ(fill->rect().height, 192);
    fill->getWorldCorners(w);
    expectXY(w[0], {104, 304}, "fill bottom-left");
    // The lower offset was set first, so reading it back shows that setting the upper one did not
    // disturb it.
    EXPECT_NEAR(fill->offsetMin().x, 4, 1e-4f);
    EXPECT_NEAR(fill->offsetMax().y, -4, 1e-4f);
}

TEST_F(RectTransformTest, CanvasScalesToTheScreenAndKeepsElementsOnTheirAnchors) {
    struct Case {
        int w, h;
        float match;
        float scale;
        Vec2 size;
    };
    // The scale compares the screen with a 1080 x 1920 reference: match 0 follows the width, 1
    // follows the height, and values between blend the two ratios as powers. At 2160 x 1920 the
    // ratios are 2 and 1, so 0.5 gives the square root of 2 and not 1.5. The canvas size is the
    // screen divided by the scale.
    const Case cases[] = {
        {1080, 1920, 0, 1, {1080, 1920}},
        {540, 960, 0, 0.5f, {1080, 1920}},
        {1080, 2340, 0, 1, {1080, 2340}},
        {1080, 2340, 1, 2340.0f / 1920, {1080 * 1920.0f / 2340, 1920}},
        {2160, 1920, 0.5f, std::sqrt(2.0f), {2160 / std::sqrt(2.0f), 1920 / std::sqrt(2.0f)}},
    };
    for (const Case& k : cases) {
        Canvas* c = canvas("Canvas");
        c->matchWidthOrHeight = k.match;
        RectTransform* corner =
            SceneObject::create("TopRight", &c->transform())->addComponent<RectTransform>();
        corner->setAnchors({1, 1}, {1, 1});
        corner->setPivot({1, 1});
        corner->setSizeDelta({100, 100});
        corner->setAnchoredPosition({-20, -30});
        RectTransform* full = SceneObject::create("Full", &c->transform())->addComponent<RectTransform>();
        full->setAnchors({0, 0}, {1, 1});
        full->setSizeDelta({0, 0});

        // The elements are placed before the screen changes, and the frame lets the canvas take up
        // the new size. The checks therefore cover moving existing elements, not just placing new
        // ones.
        engine.input.setScreen(k.w, k.h, 0);
        engine.frame(1.0 / 60);
        std::string what =
            std::to_string(k.w) + "x" + std::to_string(k.h) + " match " + std::to_string(k.match);
        EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-4f) << what;
        EXPECT_NEAR(c->size().x, k.size.x, 1e-2f) << what;
        EXPECT_NEAR(c->size().y, k.size.y, 1e-2f) << what;
        EXPECT_NEAR(c->transform().lossyScale().y, k.scale, 1e-4f) << what;
        Vec3 w[4];
        corner->getWorldCorners(w);
        // The inset is in canvas units, so it shrinks or grows with the scale: on the 540 x 960
        // screen at scale 0.5, the corner lands at (530, 945).
        expectXY(w[2], {k.w - 20 * k.scale, k.h - 30 * k.scale}, what + ": top-right element");
        full->getWorldCorners(w);
        expectXY(w[0], {0, 0}, what + ": full-screen element");
        expectXY(w[2], {float(k.w), float(k.h)}, what + ": full-screen element");
        // The position in canvas units stays the same while the pixel position changes with the
        // screen.
        EXPECT_NEAR(corner->anchoredPosition().x, -20, 1e-3f) << what;
        // The canvas goes at once and the screen is put back, so the next case starts from the
        // same state and not under the last case's size.
        destroyImmediate(c->object());
        engine.input.setScreen(1080, 1920, 0);
    }
}

TEST_F(RectTransformTest, ContentPlacesElementsByAnchoredPositionAndOffsets) {
    // The corner element gives its place twice: x and y come from anchoredPosition, while position
    // supplies only the depth of 5. With its pivot at the bottom right, that corner lands at 1080
    // - 40 = 1040 and 60. The blocker gives offsets instead of a size and reaches 5 past every
    // edge.
    Json desc = Json::parse(R"({
        "name": "Canvas", "components": [ { "type": "Canvas" } ],
        "children": [
            { "name": "Corner", "position": [0, 0, 5], "components": [ { "type": "RectTransform",
                "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [200, 80],
                "anchoredPosition": [-40, 60] } ] },
            { "name": "Blocker", "components": [ { "type": "RectTransform",
                "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [-5, -5], "offsetMax": [5, 5] },
                { "type": "Image", "color": [1, 1, 1, 0] } ] }
        ]})");
    std::vector<std::string> errors;
    LoadContext ctx;
    ctx.errors = &errors;
    ctx.file = "snippet.json";
    SceneObject* root = buildObject(desc, ctx, "");
    // Work queued while building is run once the whole tree exists, and before the errors are
    // checked, so that anything it reports is counted too.
    for (auto& f : ctx.fixups)
        f();
    ASSERT_TRUE(errors.empty()) << errors.front();
    engine.world.attach(root);

    auto* corner = root->transform().child(0)->object()->getComponent<RectTransform>();
    Vec3 w[4];
    corner->getWorldCorners(w);
    expectXY(w[3], {1040, 60}, "bottom-right of the corner element");
    EXPECT_FLOAT_EQ(corner->transform().localPosition().z, 5); // the authored depth stays

    auto* blocker = root->transform().child(1)->object()->getComponent<RectTransform>();
    blocker->getWorldCorners(w);
    expectXY(w[0], {-5, -5}, "blocker bottom-left");
    expectXY(w[2], {1085, 1925}, "blocker top-right");

    // A copy keeps the placement through its transform.
    SceneObject* copy = instantiate(root);
    // No fixups are run for the copy, so its placement has to come across complete from the
    // original.
    copy->transform().child(0)->object()->getComponent<RectTransform>()->getWorldCorners(w);
    expectXY(w[3], {1040, 60}, "bottom-right of the copied element");
}

TEST_F(RectTransformTest, BadRectangleFieldsAreLoadErrorsWithPathAndField) {
    // The second coordinate is a string where a number is needed. This single mistake must give
    // exactly one error.
    Json desc = Json::parse(R"({ "name": "Canvas", "children": [ { "name": "Bad",
        "components": [ { "type": "RectTransform", "anchoredPosition": [1, "x"] } ] } ] })");
    std::vector<std::string> errors;
    LoadContext ctx;
    ctx.errors = &errors;
    ctx.file = "snippet.json";
    SceneObject* root = buildObject(desc, ctx, "");
    for (auto& f : ctx.fixups)
        f();
    ASSERT_EQ(errors.size(), 1u);
    // Only the file, the object's path from the root and the field name are looked for, which
    // leaves the wording of the message free to change.
    EXPECT_NE(errors[0].find("snippet.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Canvas/Bad"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("anchoredPosition"), std::string::npos) << errors[0];
    // This tree was never attached to the world, so the test has to delete it itself.
    delete root;
}
