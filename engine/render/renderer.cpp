/*
 * Turns mesh renderers into draw records and world boxes, and converts between world space and
 * screen pixels for the camera. Draw data comes from drawnMaterial(), which is the renderer's own
 * copy once material() has made one and the shared material before that. The camera methods read
 * the live screen and the object's transform at the time of the call, so a matrix, point or ray is
 * out of date once either changes.
 */
#include "engine/render/renderer.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace eng {

ENG_COMPONENT(MeshRenderer, 0);
ENG_COMPONENT(Camera, 0);
ENG_COMPONENT(Light, 0);

Material& Renderer::material() {
    // The copy is taken once, so later changes to the shared material do not reach it.
    // setSharedMaterial() drops the copy, so do not keep the returned reference across that call.
    if (!m_instance)
        m_instance =
            sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    return *m_instance;
}

Bounds Renderer::worldBounds() const {
    Bounds local = localBounds();
    const Mat4& m = transform().localToWorld();
    Vec3 c = m.transformPoint(local.center);
    // The hull of a transformed box: each world extent sums the absolute matrix rows.
    Vec3 e;
    // Example: a cube with extents 0.5 turned 45 degrees about y gets 0.707 * 0.5 + 0.707 * 0.5 =
    // 0.707 in x and z, and stays 0.5 in y.
    for (int row = 0; row < 3; ++row)
        e[row] = std::fabs(m.at(row, 0)) * local.extents.x + std::fabs(m.at(row, 1)) * local.extents.y +
                 std::fabs(m.at(row, 2)) * local.extents.z;
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

void Renderer::reflect(ComponentReflector& r) {
    r.field("material", &Renderer::sharedMaterial).field("castShadows", &Renderer::castShadows);
}

Bounds MeshRenderer::localBounds() const { return primitiveBounds(mesh); }

void MeshRenderer::emitDraws(DrawList& out) const {
    const Material* m = drawnMaterial();
    MeshDraw d;
    d.mesh = mesh;
    d.model = transform().localToWorld();
    d.castShadows = castShadows;
    if (m) {
        d.color = m->color;
        d.emission = m->emission;
        // An alpha below 0.999 makes the draw transparent even when the material's flag is off.
        d.transparent = m->transparent || m->color.a < 0.999f;
        d.texture = proceduralTexture(m->texture);
    }
    out.meshes.push_back(d);
}

void MeshRenderer::reflect(ComponentReflector& r) {
    Renderer::reflect(r);
    r.field("mesh", &MeshRenderer::mesh);
}

Camera* Camera::main() {
    // The render system keeps the world's cameras in a list; a world without one (bare tests) is
    // searched.
    if (RenderSystem* rs = liveSystem<RenderSystem>()) return rs->mainCamera();
    for (Camera* cam : World::current().findObjectsOfType<Camera>())
        if (cam->isMain) return cam;
    return nullptr;
}

void Camera::reflect(ComponentReflector& r) {
    r.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("isMain", &Camera::isMain)
        .field("skyMaterial", &Camera::skyMaterial)
        .field("clearColor", &Camera::clearColor);
}

static Vec2 screenSize() { return liveScreen().size(); }

float Camera::aspect() const { return liveScreen().aspect(); }

Mat4 Camera::viewMatrix() const { return Mat4::view(transform().position(), transform().rotation()); }

Mat4 Camera::projectionMatrix() const {
    return Mat4::perspective(clamp(fieldOfView, 1.0f, 179.0f), aspect(), nearClip, farClip);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec2 s = screenSize();
    Vec3 local = viewMatrix().transformPoint(world);
    Vec4 clip = projectionMatrix() * Vec4(local, 1);
    // A point in the camera's own plane has w near zero; dividing by it would blow up, so the
    // screen centre is returned.
    if (std::fabs(clip.w) < 1e-6f) return {s.x * 0.5f, s.y * 0.5f, local.z};
    // Maps -1..1 to 0..size: 0.5 on a screen 1000 pixels wide gives 750.
    return {(clip.x / clip.w * 0.5f + 0.5f) * s.x, (clip.y / clip.w * 0.5f + 0.5f) * s.y, local.z};
}

Ray Camera::screenPointToRay(Vec2 p) const {
    Vec2 s = screenSize();
    float t = std::tan(clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
    float nx = p.x / s.x * 2 - 1, ny = p.y / s.y * 2 - 1;
    // The depth stays 1 instead of the vector being normalised, so dir * nearClip below reaches
    // the near plane at each pixel and not a sphere around the camera.
    Vec3 dirLocal(nx * t * (s.x / s.y), ny * t, 1);
    Vec3 origin = transform().position();
    Vec3 dir = transform().rotation() * dirLocal;
    return Ray(origin + dir * nearClip, dir);
}

Light* Light::main() { return World::current().findObjectOfType<Light>(); }

void Light::reflect(ComponentReflector& r) {
    r.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadowStrength", &Light::shadowStrength);
}

} // namespace eng
