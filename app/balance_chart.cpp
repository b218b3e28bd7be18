/*
 * Draws the rows onto an in-memory image and saves it as a PNG. Each row owns a slot 72 pixels
 * wide, and y grows downwards from the top, so higher values have a smaller y. Bars and line share
 * the plot height but not the scale: full height is 100 % for the bars and maxTime for the line.
 * Later drawing covers earlier, so the grid comes first and the line with its dots last.
 */
#include "balance_chart.h"
#include <algorithm>
#include <cairo/cairo.h>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The game's palette, so the chart reads like the rest of the tooling.
struct Rgb {
    double r, g, b;
};
constexpr Rgb kBackground{0.97, 0.96, 0.93};
constexpr Rgb kInk{0.15, 0.15, 0.2};
constexpr Rgb kGrid{0.82, 0.82, 0.8};
constexpr Rgb kBar{0.22, 0.55, 0.85};
constexpr Rgb kBarLow{0.9, 0.35, 0.3}; // under the 30 % floor
constexpr Rgb kTimeLine{0.95, 0.6, 0.1};

void colour(cairo_t* c, Rgb rgb) { cairo_set_source_rgb(c, rgb.r, rgb.g, rgb.b); }

// `y` is the text's base line, and alignX is the share of its width that lies left of `x`. A text
// 40 wide at x 100 with 0.5 starts at 80. The size has to be set before measuring.
void text(cairo_t* c, double x, double y, const std::string& s, double size, double alignX = 0) {
    cairo_set_font_size(c, size);
    cairo_text_extents_t e;
    cairo_text_extents(c, s.c_str(), &e);
    cairo_move_to(c, x - alignX * e.x_advance, y);
    cairo_show_text(c, s.c_str());
}

std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

} // namespace

bool writeBalanceChart(const std::vector<BalanceRow>& rows, int seeds, const std::string& file, std::string& why) {
    // Twelve rows give 80 + 80 + 72 * 12 = 1024 pixels of width; an empty list still gets one
    // slot.
    const double slot = 72, left = 80, right = 80, top = 70, plotH = 420, below = 200;
    const int width = int(left + right + slot * double(std::max<size_t>(rows.size(), 1)));
    const int height = int(top + plotH + below);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_t* c = cr.get();
    cairo_select_font_face(c, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    colour(c, kBackground);
    cairo_paint(c);

    const double baseY = top + plotH;
    double maxTime = 10;
    for (const BalanceRow& r : rows)
        maxTime = std::max(maxTime, r.meanTime);
    // A longest mean of 47.3 gives an axis up to 50. Starting from 10 keeps the divisor for the
    // line above zero.
    maxTime = std::ceil(maxTime / 10) * 10;

    colour(c, kInk);
    text(c, left, 32, "Win rate per level (bars) and mean time to end (line), " + std::to_string(seeds) +
                          " seeds each", 20);

    // Grid and both axes' labels: win rate on the left, seconds on the right.
    cairo_set_line_width(c, 1);
    for (int i = 0; i <= 4; ++i) {
        const double y = baseY - plotH * i / 4.0;
        colour(c, kGrid);
        cairo_move_to(c, left, y);
        cairo_line_to(c, width - right, y);
        cairo_stroke(c);
        colour(c, kInk);
        text(c, left - 8, y + 5, std::to_string(i * 25) + " %", 13, 1);
        colour(c, kTimeLine);
        text(c, width - right + 8, y + 5, fixed(maxTime * i / 4.0, 0) + " s", 13);
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        const BalanceRow& r = rows[i];
        const int n = r.wins + r.losses + r.unfinished;
        const double rate = n > 0 ? double(r.wins) / n : 0;
        const double x = left + slot * double(i);
        // 3 wins of 10 keep the normal colour, 2 of 10 do not.
        colour(c, rate < 0.3 ? kBarLow : kBar);
        cairo_rectangle(c, x + 10, baseY - plotH * rate, slot - 20, plotH * rate);
        cairo_fill(c);
        colour(c, kInk);
        text(c, x + slot / 2, baseY - plotH * rate - 6, fixed(rate * 100, 0), 12, 0.5);
        text(c, x + slot / 2, baseY + 18, std::to_string(r.level), 14, 0.5);
        if (r.unfinished > 0) {
            colour(c, kBarLow);
            text(c, x + slot / 2, baseY + 34, std::to_string(r.unfinished) + " unf.", 11, 0.5);
        }
        // The layout and its mechanics, one to a line under the bar.
        colour(c, kInk);
        double y = baseY + 52;
        text(c, x + slot / 2, y, r.layoutName, 11, 0.5);
        for (const std::string& m : r.mechanics)
            text(c, x + slot / 2, y += 15, m, 11, 0.5);
    }

    // Mean time to end, over the levels where some attempt ended.
    colour(c, kTimeLine);
    cairo_set_line_width(c, 3);
    bool drawing = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].wins + rows[i].losses == 0) {
            drawing = false;
            continue;
        }
        const double x = left + slot * (double(i) + 0.5);
        const double y = baseY - plotH * rows[i].meanTime / maxTime;
        // A level where no attempt ended breaks the line: the next point starts a new piece, and
        // the single stroke below draws all pieces.
        drawing ? cairo_line_to(c, x, y) : cairo_move_to(c, x, y);
        drawing = true;
    }
    cairo_stroke(c);
    // A level between two gaps has no line segment, so the dot is its only mark. Each fill clears
    // the path, which keeps the dots from being joined.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].wins + rows[i].losses == 0) continue;
        cairo_arc(c, left + slot * (double(i) + 0.5), baseY - plotH * rows[i].meanTime / maxTime, 4, 0, 2 * M_PI);
        cairo_fill(c);
    }

    cairo_surface_flush(surface.get());
    // cairo remembers an error and ignores later drawing, so this status also covers a surface
    // that could not be created.
    const bool written = cairo_surface_write_to_png(surface.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
    // The context goes before its surface, and both before the reset below, which must find no
    // live cairo objects. FcFini follows once cairo has let go of its fonts.
    cr.reset();
    surface.reset();
    // The font caches (cairo's and the font configuration's under it) live until the process ends
    // otherwise, which the leak checker reports.
    cairo_debug_reset_static_data();
    FcFini();
    if (!written) why = "cannot be written";
    return written;
}
