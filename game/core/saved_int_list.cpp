#include "game/core/saved_int_list.h"
#include "engine/core/log.h"
#include <algorithm>
#include <charconv>
#include <string_view>

namespace tb {

std::vector<int> parseSavedIntList(const std::string& text, const char* key) {
    std::vector<int> list;
    // However damaged the text, one warning: the count of pieces skipped and the first of them,
    // cut short (a saved value of ten million commas once wrote ten million lines).
    size_t skipped = 0;
    std::string_view firstSkipped;
    const std::string_view all(text);
    size_t begin = 0;
    while (!all.empty() && begin <= all.size()) {
        const size_t end = std::min(all.find(',', begin), all.size());
        const std::string_view piece = all.substr(begin, end - begin);
        int value = 0;
        auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (ec == std::errc() && ptr == piece.data() + piece.size() && !piece.empty())
            list.push_back(value);
        else if (skipped++ == 0)
            firstSkipped = piece;
        begin = end + 1;
    }
    if (skipped) {
        constexpr size_t kShown = 40;
        const std::string shown(firstSkipped.substr(0, kShown));
        eng::log::warning("%s: skipped %zu pieces that are not numbers (the first: '%s'%s)", key, skipped,
                          shown.c_str(), firstSkipped.size() > kShown ? "..." : "");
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
