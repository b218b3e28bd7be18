#pragma once
// What one frame draws, gathered from the scene with no graphics API in sight. The render
// system fills it; the GPU backend only walks it. Renderer types add their items through
// Renderer::emitDraws, the interface and overlays through RenderSystem::addOverlay.
#include "engine/math/color.h"
#include "engine/math/mat4.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include <vector>

namespace eng {

struct MeshDraw {
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Mat4 model;
    Color color = Color::white();
    Color emission = Color::black();
    const Bitmap* texture = nullptr; // lives at least as long as the frame
    bool transparent = false;
    bool castShadows = true;
    bool receiveLight = true;
};

// Particle sprite shapes.
enum class ParticleShape : uint8_t { Soft, Circle, Square, Star, Spark };

struct ParticleSprite {
    Vec3 position; // world
    float size = 1;
    Color color = Color::white();
    float rotation = 0; // degrees about the view axis
    ParticleShape shape = ParticleShape::Soft;
};

// Interface shapes drawn by the 2D pass. Rounded rectangles use `cornerRadius` in pixels.
enum class UiShape : uint8_t { Rect, RoundedRect, Circle, Diamond, Star, Heart, Triangle, Ring, Glyphs };
enum class UiFill : uint8_t { None, Horizontal, Vertical, Radial };

struct UiQuad {
    Vec2 corners[4]; // screen pixels, origin bottom-left: bottom-left, top-left, top-right, bottom-right
    Color color = Color::white();
    UiShape shape = UiShape::Rect;
    float cornerRadius = 0; // pixels, RoundedRect and Ring (ring thickness)
    UiFill fill = UiFill::None;
    float fillAmount = 1;
    int fillOrigin =
        0; // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    const Bitmap* texture = nullptr; // alpha (1 channel, text) or RGBA; multiplied by colour
    Vec2 uvMin{0, 0}, uvMax{1, 1};
};

// Scenery combined once into world space (see StaticBatch): the vertices carry their tints, index
// ranges share a texture, and the shadow casters come first so that one call casts them all.
struct StaticVertex {
    Vec3 position, normal;
    Vec2 uv;
    Color color, emission;
};
struct StaticRange {
    const Bitmap* texture = nullptr;
    uint32_t firstIndex = 0, indexCount = 0;
    bool castShadows = true;
};
struct StaticGeometry {
    std::vector<StaticVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<StaticRange> ranges;
    uint32_t casterIndices = 0; // indices [0, casterIndices) cast shadows
    Bounds casterBounds;
    uint64_t version = 0; // new with every change, unique in the process: the GPU copy follows it
};

struct DrawList {
    int width = 0, height = 0; // pixels of the target

    bool hasCamera = false;
    Mat4 view, projection;
    Vec3 cameraPosition;
    Color clearColor = Color::rgb8(120, 190, 240);
    bool hasSky = false;
    Color skyTop, skyHorizon, skyGround;

    bool hasLight = false;
    Vec3 lightDirection{0, -1, 0};     // the way the light travels
    Color lightColor = Color::white(); // with intensity
    Color ambient = Color(0.45f, 0.47f, 0.52f);
    float shadowStrength = 0;
    Bounds shadowBounds; // world region that casts and receives shadows

    std::vector<MeshDraw> meshes;
    const StaticGeometry* staticGeometry = nullptr; // drawn with the opaque meshes; null when none
    std::vector<ParticleSprite> particles;
    std::vector<UiQuad> ui;

    void clearItems() {
        meshes.clear();
        staticGeometry = nullptr;
        particles.clear();
        ui.clear();
    }
};

} // namespace eng
