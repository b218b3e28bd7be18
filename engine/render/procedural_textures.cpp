/*
 * Builds small greyscale images by name, computing each pixel from its coordinates alone so the
 * result is the same on every run. A lookup in proceduralTexture tries the cache first, then the
 * table of entries; a match goes to generate, which runs either a pattern function or the face
 * drawing for each pixel. The patterns share the hash and noise helpers at the top. Names come
 * from the same table, so adding an entry there is enough to publish it.
 */
#include "engine/render/procedural_textures.h"
#include "engine/math/math_util.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace eng {
namespace {

constexpr int kSize = 128;

// A hash of integer coordinates: texture content is fixed, so it takes no random draws.
float hashNoise(int x, int y) {
    // Unsigned arithmetic wraps by definition, so the large products are well defined, and the
    // final division brings the hash into 0..1.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h ^ (h >> 16)) / 4294967295.0f;
}

// Blends the hashed values at the four surrounding lattice points. The lattice repeats after
// `period` cells, so noise sampled at u * 8 with period 8 meets itself at the texture's edge.
float valueNoise(float x, float y, int period) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - float(xi), fy = y - float(yi);
    auto h = [&](int a, int b) {
        // The remainder of a negative number is negative in C++; adding the period and reducing
        // again turns -1 with period 8 into 7.
        return hashNoise(((a % period) + period) % period, ((b % period) + period) % period);
    };
    // This easing has zero slope at both ends, which hides creases along the lattice lines.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = h(xi, yi) + (h(xi + 1, yi) - h(xi, yi)) * sx;
    float bottom = h(xi, yi + 1) + (h(xi + 1, yi + 1) - h(xi, yi + 1)) * sx;
    return top + (bottom - top) * sy;
}

// With the default width, d = -0.75 gives 1, 0 gives 0.5 and 0.75 gives 0.
float smoothEdge(float d, float width = 1.5f) { return clamp01(0.5f - d / width); } // d in pixels, inside < 0

using Shader = float (*)(float u, float v, int x, int y); // returns brightness 0..1

float checker(float, float, int x, int y) { return ((x / 16 + y / 16) % 2) ? 1.0f : 0.86f; }
float grid(float, float, int x, int y) { return (x % 32 < 2 || y % 32 < 2) ? 0.8f : 1.0f; }
float stripes(float, float, int x, int) { return (x / 16) % 2 ? 1.0f : 0.84f; }
float dots(float, float, int x, int y) {
    // Pixels 0 to 31 of a cell have their middle at 15.5, so the dot sits centred.
    float dx = float(x % 32) - 15.5f, dy = float(y % 32) - 15.5f;
    return 1.0f - 0.16f * smoothEdge(std::sqrt(dx * dx + dy * dy) - 7);
}
float noise(float u, float v, int, int) {
    // The weights add up to 1, keeping n in 0..1 and the brightness in 0.82..1.
    float n = 0.5f * valueNoise(u * 8, v * 8, 8) + 0.3f * valueNoise(u * 16, v * 16, 16) +
              0.2f * valueNoise(u * 32, v * 32, 32);
    return 0.82f + 0.18f * n;
}
float wood(float u, float v, int, int) {
    // The sine completes 18 whole bands across u, so left and right edges join; the noise bends
    // the bands.
    float grain = std::sin((u * 6 + 0.6f * valueNoise(u * 4, v * 2, 4)) * 2 * kPi * 3);
    return 0.8f + 0.1f * grain + 0.1f * valueNoise(u * 32, v * 4, 32);
}
float bricks(float, float, int x, int y) {
    int row = y / 16;
    // Odd rows shift by 16 pixels, half a brick. The first two pixels of a brick each way are
    // mortar.
    int bx = (x + (row % 2) * 16) % 32, by = y % 16;
    return (bx < 2 || by < 2) ? 0.7f : 0.95f + 0.05f * hashNoise((x + (row % 2) * 16) / 32, row);
}
float gradient(float, float v, int, int) { return 0.7f + 0.3f * v; }

// Faces: a sphere's u runs around Y with angle 2*pi*u on (x, z) = (cos, sin), so the front (+Z)
// is u = 0.25; the face is drawn around that point.
enum class Mood { Happy, Angry, Dead };
// Returns brightness for one point of the face. Strokes combine by maximum, so overlapping ones do
// not darken twice.
float face(float u, float v, Mood mood) {
    float fx = (u - 0.25f) * 4.0f, fy = (v - 0.5f) * 2.0f; // roughly -1..1 over the front half
    auto disc = [](float x, float y, float cx, float cy, float r) {
        float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
        return clamp01(0.5f - d * 60);
    };
    float ink = 0;
    for (float side : {-1.0f, 1.0f}) {
        float ex = side * 0.28f, ey = 0.18f;
        if (mood == Mood::Dead) {
            // Crosses for eyes.
            float dx = std::fabs(fx - ex), dy = std::fabs(fy - ey);
            if (dx < 0.12f && dy < 0.12f) ink = std::max(ink, clamp01(1 - std::fabs(dx - dy) * 40));
        } else {
            ink = std::max(ink, disc(fx, fy, ex, ey, 0.09f));
            if (mood == Mood::Angry) {
                // Slanted brows.
                float by = ey + 0.17f + side * (fx - ex) * 0.45f;
                // The brow height falls towards the middle of the face on both sides, because
                // `side` mirrors the slope.
                if (std::fabs(fx - ex) < 0.14f) ink = std::max(ink, clamp01(1 - std::fabs(fy - by) * 30));
            }
        }
    }
    // Mouth: an arc, smiling, frowning or flat.
    float mx = fx, my = fy + 0.22f;
    if (std::fabs(mx) < 0.26f) {
        // The smile's target is -0.1 at the centre and 0 at mx = 0.25, so its corners turn up; the
        // negative curve turns them down.
        float curve = mood == Mood::Happy ? 1.6f : mood == Mood::Angry ? -1.2f : 0.0f;
        float target = curve * (mx * mx) - (mood == Mood::Happy ? 0.1f : 0.0f);
        ink = std::max(ink, clamp01(1 - std::fabs(my - target) * 28));
    }
    return 1.0f - 0.9f * ink;
}

// A null shader selects the face drawing, and `mood` is then cast to Mood, so the numbers must
// follow that enum's order.
struct Entry {
    const char* name;
    Shader shader;
    int mood; // -1: not a face
};
const Entry kEntries[] = {
    {"checker", checker, -1},   {"grid", grid, -1},         {"stripes", stripes, -1},
    {"dots", dots, -1},         {"noise", noise, -1},       {"wood", wood, -1},
    {"bricks", bricks, -1},     {"gradient", gradient, -1}, {"face", nullptr, 0},
    {"face_angry", nullptr, 1}, {"face_dead", nullptr, 2},
};

std::unique_ptr<Bitmap> generate(const Entry& e) {
    auto img = std::make_unique<Bitmap>(kSize, kSize, 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples at pixel centres, so the first u is 0.5 / 128 rather than 0.
            float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            float b = e.shader ? e.shader(u, v, x, y) : face(u, v, Mood(e.mood));
            uint8_t g = uint8_t(std::lround(clamp01(b) * 255));
            uint8_t* p = img->at(x, y);
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    return img;
}

} // namespace

const std::vector<std::string>& proceduralTextureNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Entry& e : kEntries)
            n.push_back(e.name);
        return n;
    }();
    return names;
}

bool isProceduralTexture(const std::string& name) {
    const auto& n = proceduralTextureNames();
    return std::find(n.begin(), n.end(), name) != n.end();
}

const Bitmap* proceduralTexture(const std::string& name) {
    // Bitmaps stay in the map once made, so a returned pointer remains valid across later calls.
    static std::map<std::string, std::unique_ptr<Bitmap>> cache;
    if (name.empty()) return nullptr;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second.get();
    for (const Entry& e : kEntries)
        if (name == e.name) return (cache[name] = generate(e)).get();
    return nullptr;
}

} // namespace eng
