/*
 * Builds the scene that renderer tests share and turns drawn frames into pixels they can probe.
 * The fixture adds its objects to an engine that already exists and keeps pointers to them for a
 * test to alter. Once startOffscreen has succeeded, grab steps the engine by one frame, so scene
 * time moves on too, and returns the picture for reading in the camera's screen coordinates.
 */
#pragma once
// A small scene for renderer tests: a camera looking at a red cube on a green floor under a
// blue sky, lit from above.
#include "engine/loop/engine.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include <cstdlib>
#include <vector>

namespace rendertest {

inline std::shared_ptr<eng::Material> colorMaterial(eng::Color c, std::string texture = "") {
    auto m = std::make_shared<eng::Material>();
    m->color = c;
    m->texture = std::move(texture);
    return m;
}

struct Fixture {
    eng::Camera* camera = nullptr;
    eng::Light* light = nullptr;
    eng::MeshRenderer* cube = nullptr;
    eng::MeshRenderer* floor = nullptr;
    std::shared_ptr<eng::Material> sky;

    explicit Fixture(eng::Engine& engine) {
        engine.input.setScreen(360, 640, 0);
        sky = std::make_shared<eng::Material>();
        sky->color = eng::Color::white();
        sky->setColor("_Tint", eng::Color::rgb8(40, 120, 230));
        sky->setColor("_GroundColor", eng::Color::rgb8(230, 240, 255));

        auto* camObj = eng::SceneObject::create("Main Camera");
        camObj->transform().setPosition({0, 4, -8});
        // Looking 20 degrees down from 4 up and 8 back, the view meets z = 0 at about 4 - 8 *
        // tan(20) = 1.1, so the cube's centre lands near the middle of the screen.
        camObj->transform().setEulerAngles({20, 0, 0});
        camera = camObj->addComponent<eng::Camera>();
        camera->skyMaterial = sky;

        auto* lightObj = eng::SceneObject::create("Light");
        lightObj->transform().setEulerAngles({50, -30, 0});
        light = lightObj->addComponent<eng::Light>();

        auto* floorObj = eng::SceneObject::create("Floor");
        floor = floorObj->addComponent<eng::MeshRenderer>();
        floor->mesh = eng::PrimitiveMesh::Plane;
        floor->sharedMaterial = colorMaterial(eng::Color::rgb8(120, 200, 100));

        auto* cubeObj = eng::SceneObject::create("Cube");
        cubeObj->transform().setPosition({0, 1, 0});
        // At twice the size and centred on y = 1 it spans 0 to 2, so it rests on the floor.
        cubeObj->transform().setLocalScale({2, 2, 2});
        cube = cubeObj->addComponent<eng::MeshRenderer>();
        cube->mesh = eng::PrimitiveMesh::Cube;
        cube->sharedMaterial = colorMaterial(eng::Color(0.9f, 0.1f, 0.1f));
    }
};

// Offscreen GL needs Mesa's surfaceless EGL; tests skip with the reason when it is missing.
inline bool startOffscreen(eng::Engine& engine, std::string& why) {
    return engine.renderer.startOffscreen(why);
}

inline float luminance(eng::Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

struct Pixels {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // (x, y) with y from the bottom, like screen coordinates.
    eng::Color at(int x, int y) const {
        // The rows are stored from the top, so y is flipped: with h = 640, y = 635 reads row 4. x
        // and y must lie inside the image.
        const uint8_t* p = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
        return eng::Color::rgb8(p[0], p[1], p[2], p[3]);
    }
};

inline Pixels grab(eng::Engine& engine) {
    engine.frame(1.0 / 60);
    Pixels p;
    engine.renderer.readPixels(p.rgba, p.w, p.h);
    return p;
}

} // namespace rendertest
