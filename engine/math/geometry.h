/*
 * Small value types for spatial queries, with short operations inline and longer tests only
 * declared. Constructors establish the form the methods depend on: unit directions and normals,
 * and boxes as centre plus half size. The fields are public, so code that writes them directly has
 * to keep those forms itself.
 */
#pragma once
// Planes, rays, axis-aligned bounds and 2D rectangles.
#include "engine/math/vec.h"

namespace eng {

struct Ray {
    Vec3 origin;
    Vec3 direction; // normalised by the constructor
    Ray() = default;
    Ray(Vec3 o, Vec3 d) : origin(o), direction(d.normalized()) {}
    Vec3 point(float distance) const { return origin + direction * distance; }
};

struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0; // the plane holds points p with dot(normal, p) + distance == 0
    Plane() = default;
    // The offset uses the already normalised member, so normal has to stay declared before
    // distance. Normal (0, 2, 0) through (0, 3, 0) gives (0, 1, 0) and -3; the point (0, 5, 0) is
    // then at signed distance 2.
    Plane(Vec3 n, Vec3 point) : normal(n.normalized()), distance(-Vec3::dot(normal, point)) {}
    float signedDistance(Vec3 p) const { return Vec3::dot(normal, p) + distance; }
    Vec3 closestPoint(Vec3 p) const { return p - normal * signedDistance(p); }
    // Distance along the ray to the plane; false when parallel or behind the origin.
    bool raycast(const Ray& ray, float& enter) const;
};

struct Bounds {
    Vec3 center;
    Vec3 extents; // half the size
    Bounds() = default;
    Bounds(Vec3 c, Vec3 size) : center(c), extents(size * 0.5f) {}
    static Bounds fromMinMax(Vec3 mn, Vec3 mx) { return {(mn + mx) * 0.5f, mx - mn}; }
    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    // Growing a default Bounds keeps the origin inside, because it starts as a zero-size box
    // there.
    void encapsulate(Vec3 p) { *this = fromMinMax(Vec3::min(min(), p), Vec3::max(max(), p)); }
    void encapsulate(const Bounds& b) {
        *this = fromMinMax(Vec3::min(min(), b.min()), Vec3::max(max(), b.max()));
    }
    // The amount is added to the full size, so each face moves out by half of it.
    void expand(float amount) { extents += Vec3::one() * (amount * 0.5f); }
    bool contains(Vec3 p) const;
    bool intersects(const Bounds& b) const;
    Vec3 closestPoint(Vec3 p) const { return Vec3::max(min(), Vec3::min(max(), p)); }
    bool intersectRay(const Ray& ray, float& distance) const;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Rect() = default;
    Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static Rect fromMinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    // Half-open: the right and top limits are outside, so a point on an edge shared by two
    // rectangles belongs to one of them.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // Strict comparisons: rectangles that only touch do not overlap, whereas Bounds::intersects
    // counts touching boxes.
    bool overlaps(const Rect& o) const {
        return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
    }
    bool operator==(const Rect&) const = default;
};

} // namespace eng
