/*
 * Reads "#RRGGBB" or "#RRGGBBAA" into a colour, checking the length and every digit before writing
 * the result, so a failed parse leaves out untouched.
 */
#include "engine/math/color.h"
#include <cstring>

namespace eng {

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Color::parseHex(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so the six-digit form comes out opaque.
    uint8_t c[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = hexDigit(text[1 + 2 * i]), lo = hexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        c[i] = uint8_t(hi * 16 + lo);
    }
    out = rgb8(c[0], c[1], c[2], c[3]);
    return true;
}

} // namespace eng
