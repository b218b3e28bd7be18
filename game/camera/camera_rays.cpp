/*
 * Converts between screen pixels and world space with a perspective camera's vertical field of
 * view and the input screen's size, one function for each direction.
 */
#include "game/camera/camera_rays.h"
#include "engine/loop/engine.h"
#include <cmath>

namespace tb {

using eng::Vec2;
using eng::Vec3;

namespace {

struct Frustum {
    float tanHalfY, aspect, width, height;
};

Frustum frustumOf(const eng::Camera& camera) {
    const eng::Input& in = eng::input();
    // A screen size of 0 becomes 1, which keeps the divisions by width and height finite.
    const float w = float(in.screenWidth() > 0 ? in.screenWidth() : 1);
    const float h = float(in.screenHeight() > 0 ? in.screenHeight() : 1);
    return {std::tan(camera.fieldOfView * 0.5f * eng::kDeg2Rad), w / h, w, h};
}

} // namespace

eng::Ray cameraScreenPointToRay(const eng::Camera& camera, Vec2 screen) {
    const Frustum f = frustumOf(camera);
    // Maps pixels to -1..1: x 600 on a screen 800 wide gives 0.5.
    const float nx = screen.x / f.width * 2 - 1;
    const float ny = screen.y / f.height * 2 - 1;
    const Vec3 local(nx * f.tanHalfY * f.aspect, ny * f.tanHalfY, 1);
    const eng::Transform& t = camera.transform();
    return eng::Ray(t.position(), (t.rotation() * local).normalized());
}

Vec3 cameraWorldToScreenPoint(const eng::Camera& camera, Vec3 world) {
    const Frustum f = frustumOf(camera);
    const eng::Transform& t = camera.transform();
    const Vec3 local = eng::Quat::inverse(t.rotation()) * (world - t.position());
    // At the camera's own depth the division by z would blow up, so the screen centre is returned.
    if (std::fabs(local.z) < 1e-6f) return Vec3(f.width * 0.5f, f.height * 0.5f, local.z);
    // Behind the camera z is negative and the point comes out mirrored, so callers must check z.
    const float nx = local.x / (local.z * f.tanHalfY * f.aspect);
    const float ny = local.y / (local.z * f.tanHalfY);
    return Vec3((nx + 1) * 0.5f * f.width, (ny + 1) * 0.5f * f.height, local.z);
}

} // namespace tb
