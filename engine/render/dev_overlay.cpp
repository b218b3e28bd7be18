/*
 * Averages frame figures and shows them as a small text panel. record() adds a frame to running
 * sums and, once 500 ms have built up, rewrites the text and starts the sums again. draw() lays
 * the text out only when it or the pixel size has changed, then appends the panel quad followed by
 * the glyphs, so the text lands on top.
 */
#include "engine/render/dev_overlay.h"
#include "engine/render/interface_draw.h"
#include "engine/ui/font.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

void DevOverlay::record(const FrameProfile& f, const RenderStats& r) {
    m_sum.frameMs += f.frameMs;
    m_sum.intervalMs += f.intervalMs;
    m_sum.physicsMs += f.physicsMs;
    m_sum.animationMs += f.animationMs;
    m_sum.renderMs += f.renderMs;
    m_draws += r.drawCalls;
    m_triangles += r.triangles;
    ++m_frames;
    // The window is measured in summed intervals, not frames: at 16 ms each it closes on frame 32,
    // at 512 ms.
    if (m_sum.intervalMs < 500) return;
    const double n = m_frames;
    const double frame = m_sum.frameMs / n, physics = m_sum.physicsMs / n, animation = m_sum.animationMs / n,
                 render = m_sum.renderMs / n;
    char buf[256];
    // The game figure is what the frame leaves after physics, animation and rendering: 10 ms less
    // 2, 1 and 4 gives 3. It is held at 0 when the parts exceed the whole.
    std::snprintf(buf, sizeof buf,
                  "frame %.1f ms  %.0f fps\ndraws %.0f  triangles %.1fk\nphysics %.1f  animation %.1f  render "
                  "%.1f  game %.1f ms",
                  frame, 1000.0 * n / m_sum.intervalMs, double(m_draws) / n, double(m_triangles) / n / 1000.0,
                  physics, animation, render, std::max(0.0, frame - physics - animation - render));
    if (m_text != buf) {
        m_text = buf;
        m_laidOut = false;
    }
    m_sum = {};
    m_draws = m_triangles = 0;
    m_frames = 0;
}

void DevOverlay::draw(DrawList& out) {
    if (!visible || m_text.empty()) return;
    if (!m_font) m_font = Font::defaultFont();
    if (!m_font) return;
    // Whole pixels, at least 14: a height of 1080 gives 17.28, so 17.
    const float px = std::round(std::max(14.0f, float(out.height) * 0.016f));
    const float margin = px * 0.6f;
    const Rect box(margin * 2, 0, float(out.width), float(out.height) - margin * 2);
    if (!m_laidOut || px != m_layoutPx) {
        m_layout = layoutText(*m_font, m_text, px, box, TextAlignment::UpperLeft, 1, false);
        m_layoutPx = px;
        m_laidOut = true;
    }
    UiQuad panel;
    const float top = float(out.height) - margin, bottom = top - m_layout.extent.y - margin * 2;
    const float right = margin + m_layout.extent.x + margin * 2;
    panel.corners[0] = {margin, bottom};
    panel.corners[1] = {margin, top};
    panel.corners[2] = {right, top};
    panel.corners[3] = {right, bottom};
    panel.color = Color(0, 0, 0, 0.6f);
    panel.shape = UiShape::RoundedRect;
    panel.cornerRadius = margin;
    out.ui.push_back(panel);
    appendLaidOutText(*m_font, m_layout, Color::white(), out);
}

} // namespace eng
