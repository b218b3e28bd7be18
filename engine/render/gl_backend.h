#pragma once
// The OpenGL 3.3 core backend. Its .cpp is the only place that sees GL; this header keeps the
// types opaque so the rest of the engine never includes a GL header.
#include "engine/render/draw_list.h"
#include "engine/render/render_scale.h"
#include <memory>
#include <string>
#include <vector>

namespace eng {

// What one frame asked of the GPU.
struct DrawCounts {
    int drawCalls = 0;
    long long triangles = 0;
};

class GlBackend {
public:
    // Needs a current GL 3.3 core context; null with the reason when it is missing or too old.
    static std::unique_ptr<GlBackend> create(std::string& error);
    ~GlBackend();

    // Draws the frame into the backend's own framebuffer of the list's size: shadow map, sky,
    // meshes, particles (into a target of the quality's scale, stretched over the frame), then the
    // 2D quads at the frame's own resolution. A frame that is stretched, smoothed or multisampled
    // is finished in `framebuffer` of the list's size when one is given (0: the window), saving
    // present()'s copy.
    DrawCounts draw(const DrawList& list, SceneQuality quality, int framebuffer = -1);
    // Copies the last frame to a framebuffer of the same size (0: the window), unless it was
    // finished there.
    void present(int framebuffer);
    // The last frame, rows top to bottom.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    void finish();

    struct Impl;

private:
    explicit GlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace eng
