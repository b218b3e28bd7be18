// A browser page draws only into its canvas: screenshots there read the window's frames.
#include "engine/render/render_surface.h"

namespace eng {

std::unique_ptr<RenderSurface> createOffscreenSurface(std::string& error) {
    error = "a browser has no offscreen contexts (screenshots come from the page's canvas)";
    return nullptr;
}

} // namespace eng
