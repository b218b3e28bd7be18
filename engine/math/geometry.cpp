/*
 * Answers hit and overlap questions for planes and axis-aligned boxes. Boxes are held as centre
 * and half size, so the box tests first derive the corners; ray tests report distance through an
 * output parameter.
 */
#include "engine/math/geometry.h"

namespace eng {

bool Plane::raycast(const Ray& ray, float& enter) const {
    float denom = Vec3::dot(ray.direction, normal);
    float num = -Vec3::dot(ray.origin, normal) - distance;
    if (std::fabs(denom) < 1e-6f) {
        enter = 0;
        return false;
    }
    enter = num / denom;
    // A hit behind or exactly at the origin returns false, though enter still holds the computed
    // value.
    return enter > 0;
}

bool Bounds::contains(Vec3 p) const {
    Vec3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::intersects(const Bounds& b) const {
    Vec3 a0 = min(), a1 = max(), b0 = b.min(), b1 = b.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

bool Bounds::intersectRay(const Ray& ray, float& distance) const {
    float tmin = 0.0f, tmax = 1e30f;
    Vec3 mn = min(), mx = max();
    // Slab test: each axis narrows [tmin, tmax], and the ray hits if the interval survives all
    // three. Starting tmin at 0 gives distance 0 for an origin inside the box.
    for (int i = 0; i < 3; ++i) {
        float o = ray.origin[i], d = ray.direction[i];
        if (std::fabs(d) < 1e-9f) {
            if (o < mn[i] || o > mx[i]) return false;
            continue;
        }
        float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    distance = tmin;
    return true;
}

} // namespace eng
