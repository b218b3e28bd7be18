/*
 * Interns strings in one process-wide table: a text gets a small number on first sight and keeps
 * it. The map finds the number for a text, and the deque finds the text for a number. Nothing is
 * ever removed, so returned views and references stay valid while the table lives.
 */
#include "engine/tween/tween_id.h"
#include <deque>
#include <unordered_map>

namespace eng {
namespace {

struct NameHash {
    using is_transparent = void;
    // Hashing a view lets find() look up a text without building a std::string.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct InternTable {
    // Keys are node-based, so the views in `names` stay valid as the table grows.
    std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> ids;
    std::deque<const std::string*> names{nullptr}; // index 0: no id

    uint32_t intern(std::string_view text) {
        auto it = ids.find(text);
        if (it != ids.end()) return it->second;
        // The new id is the index that push_back fills next, so the first text gets 1.
        auto [pos, inserted] = ids.emplace(std::string(text), uint32_t(names.size()));
        names.push_back(&pos->first);
        return pos->second;
    }
};

InternTable& table() {
    static InternTable t;
    return t;
}

} // namespace

TweenId::TweenId(std::string_view name) : m_value(name.empty() ? 0 : table().intern(name)) {}

std::string_view TweenId::name() const {
    return m_value ? std::string_view(*table().names[m_value]) : std::string_view();
}

const std::string& internString(std::string_view text) {
    static const std::string empty;
    if (text.empty()) return empty;
    return *table().names[table().intern(text)];
}

} // namespace eng
