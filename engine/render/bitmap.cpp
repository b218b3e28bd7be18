/*
 * Builds empty or zero-filled bitmaps, drawing each id from one atomic counter that starts at 1.
 */
#include "engine/render/bitmap.h"
#include <atomic>

namespace eng {

static uint64_t nextImageId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

Bitmap::Bitmap() : id(nextImageId()) {}
Bitmap::Bitmap(int w, int h, int ch)
    : width(w), height(h), channels(ch), pixels(size_t(w) * size_t(h) * size_t(ch), 0), id(nextImageId()) {}

} // namespace eng
