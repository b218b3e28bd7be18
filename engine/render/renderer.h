#pragma once
// Things the renderer draws. These components hold what to draw; the render backend reads them.
#include "engine/content/reflection.h"
#include "engine/math/geometry.h"
#include "engine/math/mat4.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/shapes/primitive_mesh.h"

namespace eng {

struct DrawList;

// Base of everything drawn in 3D; switching `enabled` off hides it.
class Renderer : public Component {
public:
    std::shared_ptr<const Material> sharedMaterial;
    bool castShadows = true;

    // This renderer's own copy of its material, made on first use from the shared one.
    Material& material();
    // What is drawn: the own copy when one exists, else the shared material (may be null).
    const Material* drawnMaterial() const { return m_instance ? m_instance.get() : sharedMaterial.get(); }
    void setSharedMaterial(std::shared_ptr<const Material> m) {
        sharedMaterial = std::move(m);
        m_instance.reset();
    }
    bool hasInstanceMaterial() const { return m_instance != nullptr; }

    // Local-space box of what is drawn; the world box is its transformed hull.
    virtual Bounds localBounds() const { return {}; }
    virtual Bounds worldBounds() const;
    // Adds this renderer's draw items (called only for renderers active and enabled).
    virtual void emitDraws(DrawList&) const {}

    // Drawn by the static batch of the scenery rather than on its own (see StaticBatch).
    bool staticallyBatched() const { return m_staticallyBatched; }

    static void reflect(ComponentReflector& r);

private:
    friend class StaticBatch;
    std::shared_ptr<Material> m_instance;
    bool m_staticallyBatched = false;
};

// A built-in primitive mesh of unit size (cube 1 m, sphere 1 m across, capsule 1 x 2 m, plane 10 x 10 m).
class MeshRenderer : public Renderer {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Bounds localBounds() const override;
    void emitDraws(DrawList& out) const override;
    static void reflect(ComponentReflector& r);
};

// The perspective camera the scene is seen through; the first enabled one with `isMain` is the main camera.
class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    bool isMain = true;
    std::shared_ptr<const Material>
        skyMaterial; // "_Tint" top colour, "_GroundColor" below; null: clear colour
    Color clearColor = Color::rgb8(120, 190, 240);

    static Camera* main();
    static void reflect(ComponentReflector& r);

    // The screen is the engine's input screen (pixels, origin bottom-left).
    float aspect() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    // Screen pixels (x, y) and the distance in front of the camera as z; z < 0 behind it.
    Vec3 worldToScreenPoint(Vec3 world) const;
    // The ray from the camera through a screen pixel.
    Ray screenPointToRay(Vec2 screen) const;
};

// The one directional light: shines along its object's forward.
class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1;
    Color ambient = Color(0.45f, 0.47f, 0.52f);
    float shadowStrength = 0.6f;
    static Light* main();
    static void reflect(ComponentReflector& r);
};

} // namespace eng
