// OpenGL 3.3 core drawing through libepoxy, or WebGL 2 (GLES 3.0) in a browser. Frames go into the backend's own framebuffer
// (multisampled when asked, then resolved), so windows and offscreen contexts share one path and
// screenshots read back the same pixels the window shows.
#include "engine/render/gl_backend.h"
#include "engine/core/log.h"
#include "engine/render/mesh_primitives.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
#include <unordered_map>

namespace eng {
namespace {

// Meshes are drawn instanced: each instance brings its pose, normal matrix and tint.
const char* kMeshVS = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormalMat;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec3 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPos;
flat out vec4 vColor;
flat out vec3 vEmission;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = iNormalMat * aNormal;
    vUv = aUv;
    vLightPos = uLightViewProj * w;
    vColor = iColor;
    vEmission = iEmission;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshInputsFS = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
flat in vec4 vColor;
flat in vec3 vEmission;
out vec4 oColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform vec3 uCamPos;
uniform vec3 uHorizon;
)";

// The shadow filter: 2x2 taps over the hardware's 2x2 comparison filtering, 0.75 texels off the
// point, which softens an edge over about three texels. The 3x3 taps it replaced cost a full-scale
// frame a fifth of its work more, for edges barely softer.
const char* kMeshMainFS = R"(float filtered(vec2 at, float depth) {
    float s = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            s += texture(uShadowMap, vec3(at + vec2(x, y) * uShadowTexel * 0.75, depth));
    return s / 4.0;
}

float shadowAt(vec4 lp, float ndl) {
    vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    return filtered(p.xy, p.z - mix(0.0025, 0.0006, ndl));
}

void main() {
    vec4 albedo = vColor * texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uLightDir), 0.0);
    float sh = 1.0;
    if (uShadowStrength > 0.0 && ndl > 0.0) sh = mix(1.0, shadowAt(vLightPos, ndl), uShadowStrength);
    vec3 ambient = uAmbient * mix(0.8, 1.15, n.y * 0.5 + 0.5);
    vec3 light = ambient + uLightColor * (ndl * sh * 0.62);
    vec3 v = normalize(uCamPos - vWorld);
    float f = 1.0 - max(dot(n, v), 0.0);
    float rim = f * f * f * 0.12; // pow() costs a software renderer an exp2 and a log2 per pixel
    vec3 c = albedo.rgb * light + rim * uHorizon + vEmission;
    float fog = clamp((length(vWorld - uCamPos) - 45.0) / 120.0, 0.0, 0.6);
    oColor = vec4(mix(c, uHorizon, fog), albedo.a);
}
)";

const char* kDepthVS = R"(layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * iModel * vec4(aPos, 1.0); }
)";
const char* kDepthFS = R"(void main() {}
)";

const char* kSkyVS = R"(out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kSkyFS = R"(in vec2 vNdc;
out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    // Smooth on both sides of the horizon: no band where the ground colour starts.
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, smoothstep(0.0, 0.65, pow(dir.y, 0.8)))
                          : mix(uHorizon, uGround, smoothstep(0.0, 0.3, -dir.y));
    oColor = vec4(c, 1.0);
}
)";

// Full-screen passes over the scene's picture: one triangle covering the target.
const char* kFullScreenVS = R"(out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Smooths the scene's edges at the scene's own resolution, before any stretch: the small form of
// FXAA, which blends across an edge along its direction where the neighbours' brightness says
// there is one. The software renderer runs both sides of every branch, so the pixel and its four
// neighbours are read as single texels (far cheaper than filtered reads) and only the four taps
// along the edge are filtered.
const char* kSmoothFS = R"(out vec4 oColor;
uniform sampler2D uScene;
uniform vec2 uTexel;
uniform ivec2 uLast;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 texel(ivec2 p) { return texelFetch(uScene, clamp(p, ivec2(0), uLast), 0).rgb; }
vec3 at(vec2 uv) { return texture(uScene, uv).rgb; }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 uv = gl_FragCoord.xy * uTexel;
    vec3 m = texel(p);
    float nw = luma(texel(p + ivec2(-1, 1))), ne = luma(texel(p + ivec2(1, 1)));
    float sw = luma(texel(p + ivec2(-1, -1))), se = luma(texel(p + ivec2(1, -1)));
    float lm = luma(m);
    float lo = min(lm, min(min(nw, ne), min(sw, se))), hi = max(lm, max(max(nw, ne), max(sw, se)));
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
    vec3 a = 0.5 * (at(uv - dir / 6.0) + at(uv + dir / 6.0));
    vec3 b = 0.5 * a + 0.25 * (at(uv - dir * 0.5) + at(uv + dir * 0.5));
    float lb = luma(b);
    vec3 c = hi - lo < max(0.05, hi * 0.125) ? m : lb < lo || lb > hi ? a : b;
    oColor = vec4(c, 1.0);
}
)";

const char* kParticleVS = R"(layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aSizeRotShape;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vCorner;
out vec4 vColor;
flat out int vShape;
void main() {
    float a = radians(aSizeRotShape.y);
    vec2 c = vec2(cos(a) * aCorner.x - sin(a) * aCorner.y, sin(a) * aCorner.x + cos(a) * aCorner.y);
    vec3 w = aCenter + (uCamRight * c.x + uCamUp * c.y) * (aSizeRotShape.x * 0.5);
    vCorner = aCorner;
    vColor = aColor;
    vShape = int(aSizeRotShape.z + 0.5);
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Signed distance functions shared by the particle and interface fragment shaders: negative inside
// the outline, 0 on it, positive outside. There is no #version line here because init() puts one
// in front, and GLSL wants it before other code. sdEllipse() approximates the distance and returns
// early near the centre, where its ratio would be 0/0.
const char* kShapesGLSL = R"(
float sdBox(vec2 p, vec2 b) { vec2 d = abs(p) - b; return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0); }
float sdEllipse(vec2 p, vec2 b) {
    float k0 = length(p / b);
    float k1 = length(p / (b * b));
    return k0 < 1e-4 ? -min(b.x, b.y) : k0 * (k0 - 1.0) / k1;
}
float sdStar5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float dot2(vec2 v) { return dot(v, v); }
float sdHeart(vec2 p) {
    p.x = abs(p.x);
    if (p.y + p.x > 1.0) return sqrt(dot2(p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
    return sqrt(min(dot2(p - vec2(0.0, 1.0)), dot2(p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
}
float ndot(vec2 a, vec2 b) { return a.x * b.x - a.y * b.y; }
float sdRhombus(vec2 p, vec2 b) {
    p = abs(p);
    float h = clamp(ndot(b - 2.0 * p, b) / dot(b, b), -1.0, 1.0);
    float d = length(p - 0.5 * b * vec2(1.0 - h, 1.0 + h));
    return d * sign(p.x * b.y + p.y * b.x - b.x * b.y);
}
float sdTriangleIsosceles(vec2 p, vec2 q) {
    p.x = abs(p.x);
    vec2 a = p - q * clamp(dot(p, q) / dot(q, q), 0.0, 1.0);
    vec2 b = p - q * vec2(clamp(p.x / q.x, 0.0, 1.0), 1.0);
    float s = -sign(q.y);
    vec2 d = min(vec2(dot(a, a), s * (p.x * q.y - p.y * q.x)), vec2(dot(b, b), s * (p.y - q.y)));
    return -sqrt(d.x) * sign(d.y);
}
)";

// The shape numbers follow the order of ParticleShape, so the two must change together. Dividing a
// distance by px, the change of r across one pixel, softens an edge over about a pixel at any
// sprite size; the added 1e-4 keeps the divisor above 0. Fragments below about 1/255 alpha are
// discarded, as they would hardly show in an 8-bit target.
const char* kParticleFS = R"(
in vec2 vCorner;
in vec4 vColor;
flat in int vShape;
out vec4 oColor;
void main() {
    float r = length(vCorner);
    float a;
    float px = fwidth(r) + 1e-4;
    if (vShape == 0) a = pow(clamp(1.0 - r, 0.0, 1.0), 1.6);                            // soft
    else if (vShape == 1) a = clamp((1.0 - r) / px, 0.0, 1.0);                            // circle
    else if (vShape == 2) a = clamp((0.9 - max(abs(vCorner.x), abs(vCorner.y))) / px, 0.0, 1.0); // square
    else if (vShape == 3) a = clamp(-sdStar5(vCorner, 0.95, 0.45) / px, 0.0, 1.0);         // star
    else {                                                                                 // spark
        vec2 q = abs(vCorner);
        a = clamp(1.0 - (q.x * 4.0 + q.y) , 0.0, 1.0) + clamp(1.0 - (q.y * 4.0 + q.x), 0.0, 1.0);
        a = clamp(a, 0.0, 1.0);
    }
    oColor = vec4(vColor.rgb, vColor.a * a);
    if (oColor.a < 0.004) discard;
}
)";

const char* kUiVS = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aTex;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;  // shape, corner radius, fill, fill amount
layout(location = 5) in vec4 aExtra;  // width px, height px, fill origin, clockwise
layout(location = 6) in float aTexMode;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vTex;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vExtra;
flat out float vTexMode;
void main() {
    vLocal = aLocal;
    vTex = aTex;
    vColor = aColor;
    vShape = aShape;
    vExtra = aExtra;
    vTexMode = aTexMode;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shape numbers follow UiShape and fill numbers follow UiFill. A rounded rectangle's radius is
// capped at half the shorter side, so 30 on a 200x40 quad acts as 20. Ring thickness is
// cornerRadius, or a fifth of that half side when it is 0, measured inwards from the quad's edge.
// fillKeep() keeps a fragment when its share of the sweep is within the amount: radial from the
// top, clockwise, at 0.25 keeps the upper right quarter.
const char* kUiFS = R"(
in vec2 vLocal;
in vec2 vTex;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vExtra;
flat in float vTexMode;
out vec4 oColor;
uniform sampler2D uTex;
const float PI = 3.14159265;

float fillKeep(vec2 uv) {
    int fill = int(vShape.z + 0.5);
    float amount = vShape.w;
    int origin = int(vExtra.z + 0.5);
    if (fill == 1) return (origin == 0 ? uv.x : 1.0 - uv.x) <= amount ? 1.0 : 0.0;
    if (fill == 2) return (origin == 0 ? uv.y : 1.0 - uv.y) <= amount ? 1.0 : 0.0;
    if (fill == 3) {
        if (amount >= 1.0) return 1.0;
        vec2 d = uv - 0.5;
        vec2 s = origin == 0 ? vec2(0, -1) : origin == 1 ? vec2(1, 0) : origin == 2 ? vec2(0, 1) : vec2(-1, 0);
        float ang = atan(s.x * d.y - s.y * d.x, dot(s, d)); // counter-clockwise from the origin
        if (vExtra.w > 0.5) ang = -ang;
        if (ang < 0.0) ang += 2.0 * PI;
        return ang / (2.0 * PI) <= amount ? 1.0 : 0.0;
    }
    return 1.0;
}

void main() {
    vec2 size = vExtra.xy;
    vec2 b = size * 0.5;
    vec2 p = (vLocal - 0.5) * size;
    int shape = int(vShape.x + 0.5);
    float radius = vShape.y;
    float m = min(b.x, b.y);
    float d;
    if (shape == 0 || shape == 8) d = sdBox(p, b);
    else if (shape == 1) { float r = min(radius, m); d = sdBox(p, b - vec2(r)) - r; }
    else if (shape == 2) d = sdEllipse(p, b);
    else if (shape == 3) d = sdRhombus(p, b);
    else if (shape == 4) d = sdStar5(p / m, 0.98, 0.42) * m;
    else if (shape == 5) { float s = m * 1.75; d = sdHeart(p / s + vec2(0.0, 0.55)) * s; }
    else if (shape == 6) d = sdTriangleIsosceles(vec2(p.x, b.y - p.y), vec2(b.x, 2.0 * b.y));
    else { float t = radius > 0.0 ? radius : m * 0.2; d = abs(sdEllipse(p, b - vec2(t * 0.5))) - t * 0.5; }
    // Coverage over about a pixel, in the quad's own pixels.
    // Plain rectangles fill their quad exactly; no edge softening there.
    float aa = shape == 0 || shape == 8 ? 1.0 : clamp(0.5 - d, 0.0, 1.0);
    vec4 c = vColor;
    if (vTexMode > 1.5) c *= texture(uTex, vTex);
    else if (vTexMode > 0.5) c.a *= texture(uTex, vTex).r;
    c.a *= aa * fillKeep(vLocal);
    if (c.a < 0.002) discard;
    oColor = c;
}
)";

// Plain rectangles, unfilled (panels, dimming layers, glyphs, pictures), which are most of the
// interface's pixels: the software renderer runs every branch of the shader above for every
// pixel, so these skip its shapes. The same colour as the full shader gives them.
const char* kUiPlainFS = R"(
in vec2 vTex;
in vec4 vColor;
flat in float vTexMode;
out vec4 oColor;
uniform sampler2D uTex;
void main() {
    vec4 t = texture(uTex, vTex);
    vec4 c = vTexMode > 1.5 ? vColor * t : vTexMode > 0.5 ? vec4(vColor.rgb, vColor.a * t.r) : vColor;
    if (c.a < 0.002) discard;
    oColor = c;
}
)";

// One set of shaders for GL 3.3 core and GLES 3.0 (WebGL 2): only the version line and the default
// precisions differ.
#ifdef __EMSCRIPTEN__
const char* kGlslHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                          "precision highp sampler2DShadow;\n";
#else
const char* kGlslHeader = "#version 330 core\n";
#endif

GLuint compile(GLenum type, const std::string& body, std::string& error) {
    GLuint s = glCreateShader(type);
    const std::string src = kGlslHeader + body;
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Same contract as compile(): a program name, or 0 with `error` set and nothing left behind.
GLuint link(const std::string& vs, const std::string& fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes away with the program, so the
    // program's name is all that needs keeping.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A primitive at one level of detail, with one vertex array for each pass: the colour pass reads
// every instance attribute, the shadow pass only the pose.
struct GpuMesh {
    GLuint colourVao = 0, depthVao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// What one instance of a mesh brings to the colour pass (attributes 3 to 11).
struct MeshInstance {
    // Tightly packed floats: 64 + 36 + 16 + 12 = 128 bytes. The order can change freely, since
    // drawRun() takes its offsets from this struct, but the component counts must match the mesh
    // vertex shader.
    float model[16];
    float normal[9];
    float color[4];
    float emission[3];
};

// Consecutive instances drawn with one call: the same mesh, texture and winding.
struct InstanceRun {
    int mesh = 0; // primitive * kMeshDetails + detail
    GLuint texture = 0;
    bool mirrored = false;
    uint32_t first = 0, count = 0;
};

// Instance attribute locations of the colour pass, and how many vec4-or-smaller columns each takes.
constexpr GLuint kModelAttr = 3, kNormalAttr = 7, kColorAttr = 10, kEmissionAttr = 11;

struct GpuTexture {
    GLuint tex = 0;
    uint32_t version = 0;
    uint64_t lastUsed = 0;
    int width = 0, height = 0, channels = 0;
    bool mipmapped = false;
};

// A colour-only target (the screen-sized frame, the smoothed scene).
struct ColourTarget {
    GLuint fbo = 0, tex = 0;
    int w = 0, h = 0;
};

// Consecutive interface quads drawn with one call: the same texture (or none), and plain
// rectangles or shapes.
struct UiRun {
    const Bitmap* img = nullptr;
    bool plain = false;
    size_t vertices = 0;
    GLuint tex = 0;
};

struct ParticleVertex {
    float center[3];
    float corner[2];
    float color[4];
    float sizeRotShape[3];
};

struct UiVertex {
    float pos[2];
    float local[2];
    float tex[2];
    float color[4];
    float shape[4];
    float extra[4];
    float texMode;
};

// Mat4 stores its columns one after another, as GL expects, hence no transpose.
void setMat4(GLint loc, const Mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, m.m); }

// A float vertex attribute read from the bound array buffer.
void floatAttribute(GLuint index, int components, size_t stride, size_t offset) {
    glEnableVertexAttribArray(index);
    // GL records the currently bound array buffer with the attribute, so the caller must bind the
    // right one first and may bind another afterwards.
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, GLsizei(stride), (void*)offset);
}
void setVec3(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }
void setColor3(GLint loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }

} // namespace

struct GlBackend::Impl {
    GLuint meshProg = 0, depthProg = 0, skyProg = 0, particleProg = 0, uiProgs[2] = {}, smoothProg = 0;
    std::array<GpuMesh, kPrimitiveMeshes * kMeshDetails> meshes{};
    // Per-frame instance data, kept between frames so that a steady scene allocates nothing.
    GLuint instanceVbo = 0, shadowVbo = 0;
    std::vector<MeshInstance> instances;
    std::vector<Mat4> shadowInstances;
    std::vector<InstanceRun> colourRuns, shadowRuns;
    uint32_t opaqueInstances = 0; // colour instances before the see-through ones
    std::vector<std::pair<uint64_t, uint32_t>> sortKeys;
    // The combined scenery: uploaded again only when its version changes.
    GLuint staticColourVao = 0, staticDepthVao = 0, staticVbo = 0, staticIbo = 0;
    uint64_t staticVersion = 0;
    std::vector<ParticleVertex> particleVerts;
    std::vector<UiVertex> uiVerts;
    std::vector<UiRun> uiRuns;
    GLuint emptyVao = 0;
    GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
    size_t particleCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint whiteTex = 0;
    GLuint samplerRepeat = 0, samplerClamp = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 2048;
    // Scene target: multisampled colour + depth, resolved into a texture.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
    int fbW = 0, fbH = 0, fbSamples = 0;
    int maxSamples = 1; // the context's limit, asked once at start (a browser's query waits on its GPU process)
    // The screen-sized frame the scene is stretched into when it is drawn smaller or filtered; the
    // interface is drawn on it. Otherwise the scene target is the frame.
    ColourTarget frameTarget;
    // The scene smoothed at its own size, before it is stretched.
    ColourTarget smoothTarget;
    bool composed = false; // the last frame was stretched or smoothed
    int finishedIn = -1;   // the framebuffer it was finished in, or -1: the backend's own
    int windowResolve = -1; // whether the window's framebuffer takes a multisampled resolve; -1: not asked yet
    int outW = 0, outH = 0;
    std::unordered_map<uint64_t, GpuTexture> textures;
    uint64_t frame = 0;
    bool haveFrame = false;
    DrawCounts counts; // of the frame being drawn

    // Uniform locations.
    struct {
        // A name the linker dropped gives -1, and GL ignores writes to location -1.
        GLint viewProj, lightViewProj, tex, shadowMap, lightDir, lightColor, ambient, shadowStrength, shadowTexel,
            camPos, horizon;
    } mu{};
    struct {
        GLint lightViewProj;
    } du{};
    struct {
        GLint invViewProj, camPos, top, horizon, ground;
    } su{};
    struct {
        GLint viewProj, camRight, camUp;
    } pu{};
    // The interface's programs: shapes, and plain rectangles (kUiPlainFS).
    struct {
        GLint screen, tex;
    } uu[2]{};
    struct {
        GLint scene, texel, last;
    } fu{};

    ~Impl() {
        for (auto& m : meshes) {
            glDeleteVertexArrays(1, &m.colourVao);
            glDeleteVertexArrays(1, &m.depthVao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        glDeleteBuffers(1, &instanceVbo);
        glDeleteBuffers(1, &shadowVbo);
        glDeleteVertexArrays(1, &staticColourVao);
        glDeleteVertexArrays(1, &staticDepthVao);
        glDeleteBuffers(1, &staticVbo);
        glDeleteBuffers(1, &staticIbo);
        for (auto& [id, t] : textures)
            glDeleteTextures(1, &t.tex);
        GLuint progs[] = {meshProg, depthProg, skyProg, particleProg, uiProgs[0], uiProgs[1], smoothProg};
        for (GLuint p : progs)
            glDeleteProgram(p);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteVertexArrays(1, &particleVao);
        glDeleteBuffers(1, &particleVbo);
        glDeleteBuffers(1, &particleIbo);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteBuffers(1, &uiVbo);
        glDeleteTextures(1, &whiteTex);
        glDeleteSamplers(1, &samplerRepeat);
        glDeleteSamplers(1, &samplerClamp);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowTex);
        releaseTarget();
        release(frameTarget);
        release(smoothTarget);
    }

    void releaseTarget() {
        glDeleteFramebuffers(1, &msFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteTextures(1, &resolveColor);
        glDeleteRenderbuffers(1, &resolveDepth);
        // The zeros matter beyond deletion: draw() takes a nonzero msFbo to mean multisampling, so
        // an old name left over after going from 4 samples to 1 would still be drawn into.
        msFbo = msColor = msDepth = resolveFbo = resolveColor = resolveDepth = 0;
    }

    bool init(std::string& error) {
        GLint limit = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &limit);
        maxSamples = std::max(1, int(limit));
        meshProg = link(kMeshVS, std::string(kMeshInputsFS) + kMeshMainFS, error);
        depthProg = meshProg ? link(kDepthVS, kDepthFS, error) : 0;
        skyProg = depthProg ? link(kSkyVS, kSkyFS, error) : 0;
        particleProg =
            skyProg ? link(kParticleVS, std::string(kShapesGLSL) + kParticleFS, error)
                    : 0;
        uiProgs[0] =
            particleProg ? link(kUiVS, std::string(kShapesGLSL) + kUiFS, error) : 0;
        uiProgs[1] = uiProgs[0] ? link(kUiVS, kUiPlainFS, error) : 0;
        smoothProg = uiProgs[1] ? link(kFullScreenVS, kSmoothFS, error) : 0;
        if (!smoothProg) return false;

        auto u = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
        const GLuint p = meshProg;
        mu = {u(p, "uViewProj"),    u(p, "uLightViewProj"), u(p, "uTex"),     u(p, "uShadowMap"),
              u(p, "uLightDir"),    u(p, "uLightColor"),    u(p, "uAmbient"), u(p, "uShadowStrength"),
              u(p, "uShadowTexel"), u(p, "uCamPos"),        u(p, "uHorizon")};
        du = {u(depthProg, "uLightViewProj")};
        su = {u(skyProg, "uInvViewProj"), u(skyProg, "uCamPos"), u(skyProg, "uTop"), u(skyProg, "uHorizon"),
              u(skyProg, "uGround")};
        pu = {u(particleProg, "uViewProj"), u(particleProg, "uCamRight"), u(particleProg, "uCamUp")};
        for (int i = 0; i < 2; ++i)
            uu[i] = {u(uiProgs[i], "uScreen"), u(uiProgs[i], "uTex")};
        fu = {u(smoothProg, "uScene"), u(smoothProg, "uTexel"), u(smoothProg, "uLast")};

        glGenBuffers(1, &instanceVbo);
        glGenBuffers(1, &shadowVbo);
        for (int i = 0; i < kPrimitiveMeshes * kMeshDetails; ++i) {
            const MeshData& d = primitiveMesh(PrimitiveMesh(i / kMeshDetails), i % kMeshDetails);
            GpuMesh& g = meshes[size_t(i)];
            glGenBuffers(1, &g.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)),
                         d.vertices.data(), GL_STATIC_DRAW);
            glGenBuffers(1, &g.ibo);
            g.count = GLsizei(d.indices.size());
            for (GLuint* vao : {&g.colourVao, &g.depthVao}) {
                glGenVertexArrays(1, vao);
                glBindVertexArray(*vao);
                glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
                if (vao == &g.colourVao) {
                    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
                    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)),
                                 d.indices.data(), GL_STATIC_DRAW);
                } else {
                    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
                }
                floatAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
                if (vao == &g.colourVao) {
                    floatAttribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
                    floatAttribute(2, 2, sizeof(MeshVertex), offsetof(MeshVertex, uv));
                }
                GLuint last = vao == &g.colourVao ? kEmissionAttr : kModelAttr + 3;
                for (GLuint a = kModelAttr; a <= last; ++a) {
                    glEnableVertexAttribArray(a);
                    glVertexAttribDivisor(a, 1);
                }
            }
        }
        glGenVertexArrays(1, &emptyVao);

        // The combined scenery carries its tints per vertex; its pose is the identity, given as the
        // constant value of the instance attributes, which stay off in these vertex arrays.
        glGenBuffers(1, &staticVbo);
        glGenBuffers(1, &staticIbo);
        for (GLuint* vao : {&staticColourVao, &staticDepthVao}) {
            glGenVertexArrays(1, vao);
            glBindVertexArray(*vao);
            glBindBuffer(GL_ARRAY_BUFFER, staticVbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, staticIbo);
            const size_t stride = sizeof(StaticVertex);
            floatAttribute(0, 3, stride, offsetof(StaticVertex, position));
            if (vao == &staticDepthVao) continue;
            floatAttribute(1, 3, stride, offsetof(StaticVertex, normal));
            floatAttribute(2, 2, stride, offsetof(StaticVertex, uv));
            floatAttribute(kColorAttr, 4, stride, offsetof(StaticVertex, color));
            floatAttribute(kEmissionAttr, 3, stride, offsetof(StaticVertex, emission));
        }

        glGenVertexArrays(1, &particleVao);
        glBindVertexArray(particleVao);
        glGenBuffers(1, &particleVbo);
        glGenBuffers(1, &particleIbo);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
        floatAttribute(0, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, center));
        floatAttribute(1, 2, sizeof(ParticleVertex), offsetof(ParticleVertex, corner));
        floatAttribute(2, 4, sizeof(ParticleVertex), offsetof(ParticleVertex, color));
        floatAttribute(3, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, sizeRotShape));

        glGenVertexArrays(1, &uiVao);
        glBindVertexArray(uiVao);
        glGenBuffers(1, &uiVbo);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        auto uattr = [](GLuint i, int n, size_t off) { floatAttribute(i, n, sizeof(UiVertex), off); };
        uattr(0, 2, offsetof(UiVertex, pos));
        uattr(1, 2, offsetof(UiVertex, local));
        uattr(2, 2, offsetof(UiVertex, tex));
        uattr(3, 4, offsetof(UiVertex, color));
        uattr(4, 4, offsetof(UiVertex, shape));
        uattr(5, 4, offsetof(UiVertex, extra));
        uattr(6, 1, offsetof(UiVertex, texMode));
        glBindVertexArray(0);

        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        glGenSamplers(1, &samplerRepeat);
        glSamplerParameteri(samplerRepeat, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(samplerRepeat, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(samplerRepeat, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(samplerRepeat, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glGenSamplers(1, &samplerClamp);
        glSamplerParameteri(samplerClamp, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(samplerClamp, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(samplerClamp, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(samplerClamp, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        glGenTextures(1, &shadowTex);
        sizeShadowMap(shadowSize);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none); // GLES has no glDrawBuffer
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "shadow framebuffer incomplete";
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            error = "GL error " + std::to_string(e) + " while setting up";
            return false;
        }
        return true;
    }

    void sizeShadowMap(int size) {
        shadowSize = size;
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr); // GLES takes 24-bit depth only as unsigned ints
    }

    bool ensureTarget(int w, int h, int samples) {
        // The map spans about the ground in view: twice the target's short side, rounded down to a
        // power of two, keeps a texel no larger than a pixel there. A larger map costs the
        // renderer more per caster triangle (it spans more of its tiles) and sharpens nothing.
        const int shadow = std::clamp(int(std::bit_floor(unsigned(2 * std::min(w, h)))), 512, 2048);
        if (shadow != shadowSize) sizeShadowMap(shadow);
        samples = std::clamp(samples, 1, maxSamples);
        if (w == fbW && h == fbH && samples == fbSamples && resolveFbo) return true;
        releaseTarget();
        fbW = w;
        fbH = h;
        fbSamples = samples;
        glGenTextures(1, &resolveColor);
        glBindTexture(GL_TEXTURE_2D, resolveColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
        if (samples <= 1) {
            glGenRenderbuffers(1, &resolveDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
        }
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (samples > 1) {
            glGenRenderbuffers(1, &msColor);
            glBindRenderbuffer(GL_RENDERBUFFER, msColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glGenRenderbuffers(1, &msDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
            glGenFramebuffers(1, &msFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
            ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        if (!ok) log::error("renderer: frame target %dx%d (%d samples) incomplete", w, h, samples);
        return ok;
    }

    // The GPU copy of a picture, brought up to its version. Meshes sample theirs minified, so their
    // copies have mip levels; the interface draws at about a texel per pixel and needs none. That
    // matters for the glyph atlas, which changes whenever new text shows: making mip levels renders
    // into the texture, and the software renderer then waits for the frame in flight.
    // Makes `t` w x h, anew when its size changes.
    static bool ensure(ColourTarget& t, int w, int h) {
        if (w == t.w && h == t.h && t.fbo) return true;
        release(t);
        t.w = w;
        t.h = h;
        glGenTextures(1, &t.tex);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!ok) log::error("renderer: colour target %dx%d incomplete", w, h);
        return ok;
    }
    static void release(ColourTarget& t) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.tex);
        t = {};
    }

    // A multisampled target resolves only into a framebuffer of its own format (RGBA8): a window
    // without alpha, as a browser's canvas made without it, gets the frame by present()'s copy
    // (the blit would fail there and leave the window black).
    bool windowTakesResolve(int framebuffer) {
        if (framebuffer != 0) return false;
        if (windowResolve < 0) {
#ifdef __EMSCRIPTEN__
            const GLenum colour = GL_BACK;
#else
            const GLenum colour = GL_BACK_LEFT;
#endif
            const GLenum sizes[4] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                     GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            windowResolve = 1;
            for (GLenum size : sizes) {
                GLint bits = 0;
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour, size, &bits);
                if (bits != 8) windowResolve = 0;
            }
        }
        return windowResolve == 1;
    }

    // Where the finished frame is, and its size.
    GLuint outputFbo() const {
        return finishedIn >= 0 ? GLuint(finishedIn) : composed ? frameTarget.fbo : resolveFbo;
    }
    int outputWidth() const { return outW; }
    int outputHeight() const { return outH; }

    // Draws `prog` over the whole bound target, reading `source` (bilinear, clamped).
    void fullScreenPass(GLuint prog, GLuint source) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(prog);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glBindSampler(0, samplerClamp);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        count(1);
        glBindSampler(0, 0);
        glDepthMask(GL_TRUE);
    }

    GLuint texture(const Bitmap* img, bool mipmapped) {
        if (!img) return whiteTex;
        GpuTexture& t = textures[img->id];
        t.lastUsed = frame;
        const bool stale = !t.tex || t.version != img->version;
        if (!stale && (t.mipmapped || !mipmapped)) return t.tex;
        if (!t.tex) glGenTextures(1, &t.tex);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        if (stale) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            const GLenum format = img->channels == 1 ? GL_RED : GL_RGBA;
            // A picture of the same shape is written over in place: no new storage.
            if (t.width == img->width && t.height == img->height && t.channels == img->channels)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img->width, img->height, format, GL_UNSIGNED_BYTE,
                                img->pixels.data());
            else
                glTexImage2D(GL_TEXTURE_2D, 0, img->channels == 1 ? GL_R8 : GL_RGBA8, img->width, img->height, 0,
                             format, GL_UNSIGNED_BYTE, img->pixels.data());
            t.width = img->width;
            t.height = img->height;
            t.channels = img->channels;
            t.version = img->version;
            t.mipmapped = false;
        }
        if (mipmapped) {
            glGenerateMipmap(GL_TEXTURE_2D);
            t.mipmapped = true;
        }
        return t.tex;
    }

    void dropUnusedTextures() {
        // Textures not drawn for a while (an old font atlas) give their memory back.
        for (auto it = textures.begin(); it != textures.end();) {
            // Checked every 120 frames by draw(), so a texture last used in frame 100 goes at
            // frame 720, the first check more than 600 frames later.
            if (frame - it->second.lastUsed > 600) {
                glDeleteTextures(1, &it->second.tex);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Fits an orthographic light camera around shadowBounds. The eye sits two radii behind the
    // centre, and the eight corners, turned into light space, give the sides of the box. For
    // extents (3, 4, 0) the radius is 6; with light along +x the corners lie at depths 9 and 15,
    // so the near plane is 3 and the far plane 15.5.
    Mat4 lightViewProj(const DrawList& l) const {
        Vec3 dir = l.lightDirection.normalized();
        // A unit vector has length 1, so a squared length below 0.5 means there was no direction
        // to normalise; straight down is used instead.
        if (dir.sqrLength() < 0.5f) dir = Vec3::down();
        Bounds b = l.shadowBounds;
        float radius = b.extents.length() + 1;
        Vec3 eye = b.center - dir * (radius * 2);
        // The up vector must not be parallel to the view direction, so a nearly vertical light
        // takes forward instead.
        Mat4 view =
            Mat4::view(eye, Quat::lookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3::forward() : Vec3::up()));
        Vec3 mn(1e9f, 1e9f, 1e9f), mx(-1e9f, -1e9f, -1e9f);
        for (int i = 0; i < 8; ++i) {
            Vec3 c =
                b.center + Vec3((i & 1) ? b.extents.x : -b.extents.x, (i & 2) ? b.extents.y : -b.extents.y,
                                (i & 4) ? b.extents.z : -b.extents.z);
            Vec3 p = view.transformPoint(c);
            mn = Vec3::min(mn, p);
            mx = Vec3::max(mx, p);
        }
        float pad = 0.5f;
        // The near plane is moved one radius towards the light so that casters just outside the
        // bounds still reach the map, and 0.5 of padding keeps edges off the border.
        return Mat4::orthographic(mn.x - pad, mx.x + pad, mn.y - pad, mx.y + pad,
                                  std::max(0.01f, mn.z - radius), mx.z + pad) *
               view;
    }

    // True when the pose reverses the winding of triangles: the determinant of its three axes is
    // negative. Scale (-1, 1, 1) gives cross(x, y) = (0, 0, -1) and a dot with z of -1.
    static bool mirrored(const Mat4& m) {
        Vec3 x(m.m[0], m.m[1], m.m[2]), y(m.m[4], m.m[5], m.m[6]), z(m.m[8], m.m[9], m.m[10]);
        return Vec3::dot(Vec3::cross(x, y), z) < 0;
    }

    void count(long long triangles) {
        ++counts.drawCalls;
        counts.triangles += triangles;
    }

    // The level of detail of a mesh on a target with `pixelsPerUnit` pixels per world unit at unit
    // depth, seen `depth` away: by the radius of its round part (the larger of its x and z axes).
    static int detailOf(const MeshDraw& d, float pixelsPerUnit, float depth) {
        const Mat4& m = d.model;
        // Column lengths are the object's scale, and 0.5 takes the primitive as one unit across:
        // at scale 1 and 540 pixels per unit, 10 away, the radius is 27 pixels.
        float radius = 0.5f * std::max(Vec3(m.m[0], m.m[1], m.m[2]).length(), Vec3(m.m[8], m.m[9], m.m[10]).length());
        // Very near or behind the camera the division would blow up or turn negative, so level 0
        // is used.
        if (depth < 0.05f) return 0;
        return meshDetail(d.mesh, radius * pixelsPerUnit / depth);
    }

    // True when the mesh's box lies wholly beyond one plane of `viewProj`'s clip volume: all its
    // triangles would be clipped away, after the renderer had shaded every vertex of them.
    static bool outside(const MeshDraw& d, const Mat4& viewProj) {
        const Bounds& b = primitiveBounds(d.mesh);
        const Mat4 mvp = viewProj * d.model;
        int beyond[6] = {};
        for (int i = 0; i < 8; ++i) {
            const Vec3 c = b.center + Vec3((i & 1) ? b.extents.x : -b.extents.x,
                                           (i & 2) ? b.extents.y : -b.extents.y,
                                           (i & 4) ? b.extents.z : -b.extents.z);
            const Vec4 p = mvp * Vec4(c, 1);
            beyond[0] += p.x < -p.w;
            beyond[1] += p.x > p.w;
            beyond[2] += p.y < -p.w;
            beyond[3] += p.y > p.w;
            beyond[4] += p.z < -p.w;
            beyond[5] += p.z > p.w;
        }
        return std::find(std::begin(beyond), std::end(beyond), 8) != std::end(beyond);
    }

    static void writeInstance(MeshInstance& out, const MeshDraw& d) {
        std::memcpy(out.model, d.model.m, sizeof out.model);
        // Normals need the inverse transpose: under scale (2, 1, 1) they are scaled by (0.5, 1,
        // 1), which keeps them perpendicular to the surface. The fragment shader restores their
        // length.
        Mat4 n = d.model.inverse().transposed();
        const float nm[9] = {n.m[0], n.m[1], n.m[2], n.m[4], n.m[5], n.m[6], n.m[8], n.m[9], n.m[10]};
        std::memcpy(out.normal, nm, sizeof nm);
        const float c[4] = {d.color.r, d.color.g, d.color.b, d.color.a};
        std::memcpy(out.color, c, sizeof c);
        const float e[3] = {d.emission.r, d.emission.g, d.emission.b};
        std::memcpy(out.emission, e, sizeof e);
    }

    static void upload(GLuint vbo, const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Replacing the whole store lets the driver keep the old one for draws still in flight
        // instead of waiting for them.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
    }

    // Groups the frame's meshes into instanced runs. Opaque meshes are sorted by mesh, texture and
    // winding so that each group is one call; see-through ones keep their far-to-near order and
    // only neighbours that match share a call. Shadow casters are grouped by mesh and winding.
    void buildRuns(const DrawList& l, const Mat4& lvp, bool shadows, int targetHeight) {
        instances.clear();
        shadowInstances.clear();
        colourRuns.clear();
        shadowRuns.clear();
        const float pixelsPerUnit = l.projection.at(1, 1) * 0.5f * float(targetHeight);
        auto depthOf = [&](const MeshDraw& d) { return l.view.transformPoint(d.model.translation()).z; };
        auto colourKey = [&](const MeshDraw& d) {
            int mesh = int(d.mesh) * kMeshDetails + detailOf(d, pixelsPerUnit, depthOf(d));
            return (uint64_t(mesh) << 40) | (uint64_t(texture(d.texture, true)) << 1) | uint64_t(mirrored(d.model));
        };
        auto addRuns = [&](std::vector<InstanceRun>& runs, uint64_t key, uint32_t index) {
            if (runs.empty() || runs.back().first + runs.back().count != index ||
                runs.back().mesh != int(key >> 40) || runs.back().texture != GLuint((key >> 1) & 0xffffffffu) ||
                runs.back().mirrored != bool(key & 1))
                runs.push_back({int(key >> 40), GLuint((key >> 1) & 0xffffffffu), bool(key & 1), index, 0});
            ++runs.back().count;
        };

        // Meshes out of the camera's view are left out of the colour pass (they may still cast
        // into it), casters out of the light's view out of the shadow pass.
        const Mat4 viewProj = l.projection * l.view;
        sortKeys.clear();
        for (uint32_t i = 0; i < l.meshes.size(); ++i)
            if (!l.meshes[i].transparent && !outside(l.meshes[i], viewProj))
                sortKeys.push_back({colourKey(l.meshes[i]), i});
        std::sort(sortKeys.begin(), sortKeys.end());
        opaqueInstances = uint32_t(sortKeys.size());
        for (uint32_t i = 0; i < l.meshes.size(); ++i)
            if (l.meshes[i].transparent && !outside(l.meshes[i], viewProj))
                sortKeys.push_back({colourKey(l.meshes[i]), i});
        instances.resize(sortKeys.size());
        for (uint32_t k = 0; k < sortKeys.size(); ++k) {
            writeInstance(instances[k], l.meshes[sortKeys[k].second]);
            addRuns(colourRuns, sortKeys[k].first, k);
        }

        if (shadows) {
            // Shadow map texels per world unit: the light's orthographic scale across the map. The map
            // is read through a filter about three texels wide, which hides an outline error of a
            // texel, three times the colour pass's allowance.
            const float shadowPixelsPerUnit =
                Vec3(lvp.at(0, 0), lvp.at(0, 1), lvp.at(0, 2)).length() * 0.5f * float(shadowSize) / 3.0f;
            sortKeys.clear();
            for (uint32_t i = 0; i < l.meshes.size(); ++i) {
                const MeshDraw& d = l.meshes[i];
                if (!d.castShadows || d.transparent || outside(d, lvp)) continue;
                int mesh = int(d.mesh) * kMeshDetails + detailOf(d, shadowPixelsPerUnit, 1.0f);
                sortKeys.push_back({(uint64_t(mesh) << 40) | uint64_t(mirrored(d.model)), i});
            }
            std::sort(sortKeys.begin(), sortKeys.end());
            shadowInstances.resize(sortKeys.size());
            for (uint32_t k = 0; k < sortKeys.size(); ++k) {
                shadowInstances[k] = l.meshes[sortKeys[k].second].model;
                addRuns(shadowRuns, sortKeys[k].first, k);
            }
        }
        upload(instanceVbo, instances.data(), instances.size() * sizeof(MeshInstance));
        if (shadows) upload(shadowVbo, shadowInstances.data(), shadowInstances.size() * sizeof(Mat4));
    }

    // Points a mesh's instance attributes at a run's first instance and draws the run.
    void drawRun(const InstanceRun& r, bool colourPass) {
        const GpuMesh& g = meshes[size_t(r.mesh)];
        glBindVertexArray(colourPass ? g.colourVao : g.depthVao);
        if (colourPass) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            // GL 3.3 has no draw call that takes a first instance, so the run's start goes into
            // the attribute offsets: a run starting at instance 10 begins 1280 bytes in. The
            // pointers are stored in the mesh's vertex array and overwritten for its next run.
            const size_t base = size_t(r.first) * sizeof(MeshInstance);
            for (GLuint c = 0; c < 4; ++c)
                glVertexAttribPointer(kModelAttr + c, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                      (void*)(base + offsetof(MeshInstance, model) + c * 16));
            for (GLuint c = 0; c < 3; ++c)
                glVertexAttribPointer(kNormalAttr + c, 3, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                      (void*)(base + offsetof(MeshInstance, normal) + c * 12));
            glVertexAttribPointer(kColorAttr, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  (void*)(base + offsetof(MeshInstance, color)));
            glVertexAttribPointer(kEmissionAttr, 3, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  (void*)(base + offsetof(MeshInstance, emission)));
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
            const size_t base = size_t(r.first) * sizeof(Mat4);
            for (GLuint c = 0; c < 4; ++c)
                glVertexAttribPointer(kModelAttr + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                      (void*)(base + c * 16));
        }
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, GLsizei(r.count));
        count((long long)(g.count / 3) * r.count);
    }

    void uploadStatic(const StaticGeometry& g) {
        // staticVersion starts at 0, so the first geometry must carry another version to be
        // uploaded at all.
        if (g.version == staticVersion) return;
        staticVersion = g.version;
        glBindBuffer(GL_ARRAY_BUFFER, staticVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.size() * sizeof(StaticVertex)), g.vertices.data(),
                     GL_STATIC_DRAW);
        // The index buffer binding lives in the vertex array. Without this the indices would go
        // into the buffer of whichever one was bound last.
        glBindVertexArray(staticColourVao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indices.size() * sizeof(uint32_t)), g.indices.data(),
                     GL_STATIC_DRAW);
    }

    // The identity pose (and normal matrix) for geometry already in world space.
    static void identityPose(bool normals) {
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttrib4f(kModelAttr + c, c == 0, c == 1, c == 2, c == 3);
        if (normals)
            for (GLuint c = 0; c < 3; ++c)
                glVertexAttrib3f(kNormalAttr + c, c == 0, c == 1, c == 2);
    }

    void drawStatic(GLsizei first, GLsizei indices, bool colourPass) {
        glBindVertexArray(colourPass ? staticColourVao : staticDepthVao);
        // Set before each draw: constant attribute values belong to the context, not the vertex
        // array, and a draw that reads the same attribute from an array may leave them undefined.
        identityPose(colourPass);
        // The last argument is a byte offset into the index buffer: index 300 is byte 1200.
        glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, (void*)(size_t(first) * sizeof(uint32_t)));
        count(indices / 3);
    }

    void shadowPass(const DrawList& l, const Mat4& lvp) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProg);
        setMat4(du.lightViewProj, lvp);
        // A closed primitive's nearest surface to the light faces it, so its far side is culled
        // without changing the map (half the triangles saved); thin planes and quads cast from both
        // sides, as does the combined scenery.
        glCullFace(GL_BACK);
        int culling = -1, frontFace = -1;
        for (const InstanceRun& r : shadowRuns) {
            const PrimitiveMesh kind = PrimitiveMesh(r.mesh / kMeshDetails);
            const bool closed = kind != PrimitiveMesh::Plane && kind != PrimitiveMesh::Quad;
            if (int(closed) != culling) {
                culling = int(closed);
                closed ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            }
            if (closed && int(r.mirrored) != frontFace) {
                frontFace = int(r.mirrored);
                glFrontFace(r.mirrored ? GL_CCW : GL_CW);
            }
            drawRun(r, false);
        }
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        if (l.staticGeometry && l.staticGeometry->casterIndices > 0)
            drawStatic(0, GLsizei(l.staticGeometry->casterIndices), false);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Drawn after the opaque meshes at the far plane, so it shades only the pixels they left open.
    void skyPass(const DrawList& l) {
        glEnable(GL_DEPTH_TEST);
        // The sky lies exactly at the cleared depth of 1, which GL_LESS would reject everywhere.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(skyProg);
        setMat4(su.invViewProj, (l.projection * l.view).inverse());
        setVec3(su.camPos, l.cameraPosition);
        setColor3(su.top, l.skyTop);
        setColor3(su.horizon, l.skyHorizon);
        setColor3(su.ground, l.skyGround);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        count(1);
    }

    // The opaque part (the combined scenery and the opaque runs) or the see-through runs.
    void meshPass(const DrawList& l, const Mat4& lvp, bool shadows, bool seeThrough) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(seeThrough ? GL_FALSE : GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        if (seeThrough) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glUseProgram(meshProg);
        setMat4(mu.viewProj, l.projection * l.view);
        setMat4(mu.lightViewProj, lvp);
        Vec3 ld = l.hasLight ? l.lightDirection.normalized() : Vec3(0, -1, 0);
        setVec3(mu.lightDir, ld);
        setColor3(mu.lightColor, l.hasLight ? l.lightColor : Color(0.6f, 0.6f, 0.6f));
        setColor3(mu.ambient, l.ambient);
        glUniform1f(mu.shadowStrength, shadows ? l.shadowStrength : 0.0f);
        glUniform2f(mu.shadowTexel, 1.0f / float(shadowSize), 1.0f / float(shadowSize));
        setVec3(mu.camPos, l.cameraPosition);
        setColor3(mu.horizon, l.hasSky ? l.skyHorizon : l.clearColor);
        glUniform1i(mu.tex, 0);
        glUniform1i(mu.shadowMap, 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, samplerRepeat);
        GLuint boundTex = 0;
        if (l.staticGeometry && !seeThrough) {
            glFrontFace(GL_CW);
            for (const StaticRange& r : l.staticGeometry->ranges) {
                GLuint tex = texture(r.texture, true);
                if (tex != boundTex) {
                    glBindTexture(GL_TEXTURE_2D, tex);
                    boundTex = tex;
                }
                drawStatic(GLsizei(r.firstIndex), GLsizei(r.indexCount), true);
            }
        }
        int frontFace = -1;
        for (const InstanceRun& r : colourRuns) {
            if ((r.first >= opaqueInstances) != seeThrough) continue;
            if (r.texture != boundTex) {
                glBindTexture(GL_TEXTURE_2D, r.texture);
                boundTex = r.texture;
            }
            if (int(r.mirrored) != frontFace) {
                frontFace = int(r.mirrored);
                glFrontFace(r.mirrored ? GL_CCW : GL_CW);
            }
            drawRun(r, true);
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindSampler(0, 0);
        glFrontFace(GL_CW);
    }

    // Expands each sprite into four vertices and draws the lot in one call, in list order. Nearer
    // meshes hide sprites but, as these write no depth, sprites do not hide each other.
    void particlePass(const DrawList& l) {
        if (l.particles.empty()) return;
        size_t n = l.particles.size();
        std::vector<ParticleVertex>& verts = particleVerts;
        verts.resize(n * 4);
        // Bottom-left, top-left, top-right, bottom-right; the index pattern 0 1 2, 0 2 3 splits
        // this into two triangles.
        static const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (size_t i = 0; i < n; ++i) {
            const ParticleSprite& s = l.particles[i];
            for (int c = 0; c < 4; ++c) {
                ParticleVertex& v = verts[i * 4 + size_t(c)];
                v = {{s.position.x, s.position.y, s.position.z},
                     {corners[c][0], corners[c][1]},
                     {s.color.r, s.color.g, s.color.b, s.color.a},
                     {s.size, s.rotation, float(s.shape)}};
            }
        }
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(ParticleVertex)), verts.data(),
                     GL_STREAM_DRAW);
        // The indices follow the same pattern whatever the sprites, so they are rebuilt only when
        // more quads are needed. Capacity at least doubles: from 100, a need for 150 gives 200.
        if (n > particleCapacity) {
            particleCapacity = std::max(n, particleCapacity * 2);
            std::vector<uint32_t> idx(particleCapacity * 6);
            for (size_t i = 0; i < particleCapacity; ++i) {
                uint32_t b = uint32_t(i * 4);
                const uint32_t q[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
                std::copy(q, q + 6, idx.begin() + long(i * 6));
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                         GL_STATIC_DRAW);
        }
        Mat4 inv = l.view.inverse();
        glUseProgram(particleProg);
        setMat4(pu.viewProj, l.projection * l.view);
        // The inverse view is the camera's pose; its first two columns are its right and up axes
        // in the world.
        setVec3(pu.camRight, Vec3(inv.m[0], inv.m[1], inv.m[2]).normalized());
        setVec3(pu.camUp, Vec3(inv.m[4], inv.m[5], inv.m[6]).normalized());
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_INT, nullptr);
        count((long long)(n * 2));
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // The interface's vertices and textures, made before the scene is drawn: a texture changed
    // while the scene's draws are queued would make the software renderer finish them first.
    void prepareUi(const DrawList& l) {
        std::vector<UiVertex>& verts = uiVerts;
        verts.clear();
        // Runs of quads sharing a texture and a program go in one draw call. Quads without a
        // texture join whatever run they fall in; so do small plain ones (glyphs, icons), which
        // the shapes' program draws as well: a call costs the main thread more than their pixels.
        // A large plain one (a panel, a dimming layer) takes the plain program.
        std::vector<UiRun>& runs = uiRuns;
        runs.clear();
        if (l.ui.empty()) return;
        const float largeArea = float(l.width) * float(l.height) / 64;
        for (const UiQuad& q : l.ui) {
            float w = Vec2::distance(q.corners[0], q.corners[3]),
                  h = Vec2::distance(q.corners[0], q.corners[1]);
            const bool plain = (q.shape == UiShape::Rect || q.shape == UiShape::Glyphs) && q.fill == UiFill::None;
            if (runs.empty() || (!plain && runs.back().plain) ||
                (plain && !runs.back().plain && w * h >= largeArea) ||
                (q.texture && runs.back().img && runs.back().img != q.texture))
                runs.push_back({q.texture, plain, 0});
            else if (q.texture)
                runs.back().img = q.texture;
            runs.back().vertices += 6;
            float texMode = !q.texture ? 0.0f : q.texture->channels == 1 ? 1.0f : 2.0f;
            const Vec2 local[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            const Vec2 uv[4] = {{q.uvMin.x, q.uvMin.y},
                                {q.uvMin.x, q.uvMax.y},
                                {q.uvMax.x, q.uvMax.y},
                                {q.uvMax.x, q.uvMin.y}};
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k : order) {
                UiVertex v{};
                v.pos[0] = q.corners[k].x;
                v.pos[1] = q.corners[k].y;
                v.local[0] = local[k].x;
                v.local[1] = local[k].y;
                v.tex[0] = uv[k].x;
                v.tex[1] = uv[k].y;
                v.color[0] = q.color.r;
                v.color[1] = q.color.g;
                v.color[2] = q.color.b;
                v.color[3] = q.color.a;
                v.shape[0] = float(q.shape);
                v.shape[1] = q.cornerRadius;
                v.shape[2] = float(q.fill);
                v.shape[3] = q.fillAmount;
                v.extra[0] = std::max(w, 1e-3f);
                v.extra[1] = std::max(h, 1e-3f);
                v.extra[2] = float(q.fillOrigin);
                v.extra[3] = q.fillClockwise ? 1.0f : 0.0f;
                v.texMode = texMode;
                verts.push_back(v);
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(UiVertex)), verts.data(),
                     GL_STREAM_DRAW);
        for (UiRun& r : runs)
            r.tex = texture(r.img, false);
    }

    void uiPass(const DrawList& l) {
        if (uiRuns.empty()) return;
        glBindVertexArray(uiVao);
        for (int i = 0; i < 2; ++i) {
            glUseProgram(uiProgs[i]);
            glUniform2f(uu[i].screen, float(l.width), float(l.height));
            glUniform1i(uu[i].tex, 0);
        }
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, samplerClamp);
        size_t first = 0;
        for (const UiRun& r : uiRuns) {
            glUseProgram(uiProgs[r.plain]);
            glBindTexture(GL_TEXTURE_2D, r.tex);
            glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(r.vertices));
            count((long long)(r.vertices / 3));
            first += r.vertices;
        }
        glBindSampler(0, 0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // The scene goes into a target `quality.scale` of the list's size. At the full size without a
    // filter it is the frame itself, and the interface is drawn into it as it was multisampled;
    // otherwise it is smoothed at its own size and stretched into the screen-sized frame, and the
    // interface drawn on that, at the screen's resolution, unfiltered.
    void draw(const DrawList& l, SceneQuality quality, int framebuffer) {
        ++frame;
        counts = {};
        if (l.width <= 0 || l.height <= 0) return;
        const int w = std::max(1, int(std::lround(float(l.width) * quality.scale)));
        const int h = std::max(1, int(std::lround(float(l.height) * quality.scale)));
        const int samples = quality.smoothing == EdgeSmoothing::Multisample ? 4 : 1;
        const bool smooth = quality.smoothing == EdgeSmoothing::Fxaa;
        const bool stretch = w != l.width || h != l.height;
        composed = stretch || smooth;
        finishedIn = composed ? framebuffer : -1;
        outW = l.width;
        outH = l.height;
        if (!ensureTarget(w, h, samples) ||
            (composed && finishedIn < 0 && !ensure(frameTarget, l.width, l.height)) ||
            (smooth && stretch && !ensure(smoothTarget, w, h)))
            return;
        const GLuint frameFbo = finishedIn >= 0 ? GLuint(finishedIn) : frameTarget.fbo;
        bool shadows = l.hasCamera && l.hasLight && l.shadowStrength > 0;
        Mat4 lvp = shadows ? lightViewProj(l) : Mat4();
        if (l.hasCamera) {
            buildRuns(l, lvp, shadows, h);
            if (l.staticGeometry) uploadStatic(*l.staticGeometry);
        }
        prepareUi(l);
        if (shadows) shadowPass(l, lvp);

        glBindFramebuffer(GL_FRAMEBUFFER, msFbo ? msFbo : resolveFbo);
        glViewport(0, 0, w, h);
        glDepthMask(GL_TRUE);
        glClearColor(l.clearColor.r, l.clearColor.g, l.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (l.hasCamera) {
            meshPass(l, lvp, shadows, false);
            if (l.hasSky) skyPass(l);
            meshPass(l, lvp, shadows, true);
            particlePass(l);
        }
        if (!composed) uiPass(l);
        if (msFbo) {
            // A full-scale frame is resolved straight into the window where the window can take it.
            const bool intoWindow = !composed && windowTakesResolve(framebuffer);
            if (intoWindow) finishedIn = framebuffer;
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, intoWindow ? GLuint(framebuffer) : resolveFbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (smooth) {
            glBindFramebuffer(GL_FRAMEBUFFER, stretch ? smoothTarget.fbo : frameFbo);
            glViewport(0, 0, w, h);
            glUseProgram(smoothProg);
            glUniform1i(fu.scene, 0);
            glUniform2f(fu.texel, 1.0f / float(w), 1.0f / float(h));
            glUniform2i(fu.last, w - 1, h - 1);
            fullScreenPass(smoothProg, resolveColor);
        }
        if (stretch) {
            // A bilinear blit: the software renderer's own blit costs about two thirds of a
            // full-screen pass sampling the same texels.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, smooth ? smoothTarget.fbo : resolveFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, l.width, l.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
            glViewport(0, 0, l.width, l.height);
        }
        if (composed) uiPass(l);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
        haveFrame = true;
        if (frame % 120 == 0) dropUnusedTextures();
#ifndef __EMSCRIPTEN__ // a browser's getError waits for its GPU process to catch up; its console shows WebGL's errors
        if (GLenum e = glGetError(); e != GL_NO_ERROR) log::warning("renderer: GL error 0x%x in a frame", e);
#endif
    }
};

GlBackend::GlBackend(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
GlBackend::~GlBackend() = default;

std::unique_ptr<GlBackend> GlBackend::create(std::string& error) {
#ifndef __EMSCRIPTEN__ // a browser's context is WebGL 2 (GLES 3.0) or none
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
        error = "OpenGL 3.3 core is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) +
                "." + std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
#endif
    auto impl = std::make_unique<Impl>();
    if (!impl->init(error)) return nullptr;
    log::info("renderer: %s, %s", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return std::unique_ptr<GlBackend>(new GlBackend(std::move(impl)));
}

DrawCounts GlBackend::draw(const DrawList& list, SceneQuality quality, int framebuffer) {
    m->draw(list, quality, framebuffer);
    return m->counts;
}

void GlBackend::finish() { glFinish(); }

void GlBackend::present(int framebuffer) {
    if (!m->haveFrame || m->finishedIn == framebuffer) return;
    const int w = m->outputWidth(), h = m->outputHeight();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->outputFbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlBackend::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!m->haveFrame) return false;
    w = m->outputWidth();
    h = m->outputHeight();
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->outputFbo());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&rgba[size_t(h - 1 - y) * row], &raw[size_t(y) * row], row);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255; // pictures are opaque
    return true;
}

} // namespace eng
