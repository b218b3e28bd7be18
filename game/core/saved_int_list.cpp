/*
 * Converts between whole numbers and comma-separated text; a list written by one function is read
 * back unchanged by the other.
 */
#include "game/core/saved_int_list.h"
#include "engine/core/log.h"
#include <algorithm>
#include <charconv>

namespace tb {

std::vector<int> parseSavedIntList(const std::string& text, const char* key) {
    std::vector<int> list;
    size_t begin = 0;
    // Allowing begin to equal the size lets the empty piece after a trailing comma be seen: "1,"
    // gives 1 and one warning, while empty text gives neither.
    while (!text.empty() && begin <= text.size()) {
        size_t end = std::min(text.find(',', begin), text.size());
        const std::string piece = text.substr(begin, end - begin);
        int value = 0;
        auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The whole piece must be used up, so "12a" and " 4" are skipped, as is a number too large
        // for int.
        if (ec == std::errc() && ptr == piece.data() + piece.size() && !piece.empty())
            list.push_back(value);
        else
            eng::log::warning("%s: skipped '%s', which is not a number", key, piece.c_str());
        begin = end + 1;
    }
    return list;
}

std::string savedIntListText(const std::vector<int>& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i)
        text += (i ? "," : "") + std::to_string(list[i]);
    return text;
}

} // namespace tb
