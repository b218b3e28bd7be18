#pragma once
// A CPU-side picture the renderer uploads on first use: procedural textures, font atlases.
// The backend caches the GPU copy by `id` and re-uploads when `version` changes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

struct Bitmap {
    Bitmap();
    Bitmap(int w, int h, int channels); // zero-filled
    int width = 0, height = 0;
    int channels = 4; // 1: alpha only (coverage), 4: RGBA8
    std::vector<uint8_t> pixels;
    uint64_t id;          // unique for the life of the process
    uint32_t version = 0; // bump after changing pixels

    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)]; }
};

} // namespace eng
