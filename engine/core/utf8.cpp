/*
 * Reads UTF-8 through one shared single-character decoder, so the lenient conversion and the
 * strict check agree on which bytes are malformed.
 */
#include "engine/core/utf8.h"

namespace eng {

// The character starting at p[i]: its length in bytes, or 0 when the bytes there are malformed.
static int decodeAt(const unsigned char* p, size_t n, size_t i, uint32_t& cp) {
    unsigned char c = p[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + size_t(len) > n) return 0;
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        if ((p[i + size_t(k)] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i + size_t(k)] & 0x3F);
    }
    // The smallest code point that needs each length, indexed by that length: C0 80 decodes to 0,
    // which is below 0x80, so this overlong form is refused.
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        int len = decodeAt(p, s.size(), i, cp);
        out.push_back(len ? cp : 0xFFFD);
        // A malformed start skips one byte only, so the bytes E2 41 give U+FFFD and then A, rather
        // than losing the A.
        i += len ? size_t(len) : 1;
    }
    return out;
}

bool isValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        int len = decodeAt(p, s.size(), i, cp);
        if (!len) return false;
        i += size_t(len);
    }
    return true;
}

} // namespace eng
