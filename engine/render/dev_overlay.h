#pragma once
// The development overlay: frame time, draw calls, triangles and the split of the frame between
// physics, animation, rendering and the rest, in a small panel at the top-left corner. Averages
// over half a second, so the figures can be read. The player's --dev-overlay flag shows it from the
// start and F3 toggles it.
#include "engine/core/frame_profile.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_system.h"
#include "engine/ui/text.h"
#include <memory>
#include <string>

namespace eng {

class Font;

class DevOverlay {
public:
    bool visible = false;

    // Adds the last frame's figures; every half second of frames they become the shown text.
    void record(const FrameProfile& frame, const RenderStats& render);
    // The panel's quads (nothing when hidden or without the default font).
    void draw(DrawList& out);
    // The text shown now (empty before the first half second).
    const std::string& text() const { return m_text; }

private:
    FrameProfile m_sum;
    long long m_draws = 0, m_triangles = 0;
    int m_frames = 0;
    std::string m_text;
    TextLayout m_layout;
    float m_layoutPx = 0;
    bool m_laidOut = false;
    std::shared_ptr<const Font> m_font;
};

} // namespace eng
