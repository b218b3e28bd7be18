/*
 * Numbers images built by these constructors from one atomic counter, starting at 1, and
 * zero-fills the sized ones.
 */
#include "engine/render/image.h"
#include <atomic>

namespace eng {

static uint64_t nextImageId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

Image::Image() : id(nextImageId()) {}
Image::Image(int w, int h, int ch)
    : width(w), height(h), channels(ch), pixels(size_t(w) * size_t(h) * size_t(ch), 0), id(nextImageId()) {}

} // namespace eng
