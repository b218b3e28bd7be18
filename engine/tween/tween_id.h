#pragma once
// A tween's string id, interned: building one from a name costs a hash lookup (no allocation once the
// name is known), comparing two is an integer compare. The empty name is "no id".
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class TweenId {
public:
    constexpr TweenId() = default;
    TweenId(std::string_view name);
    TweenId(const char* name) : TweenId(std::string_view(name)) {}
    TweenId(const std::string& name) : TweenId(std::string_view(name)) {}

    uint32_t value() const { return m_value; }
    bool empty() const { return m_value == 0; }
    std::string_view name() const;
    friend bool operator==(TweenId a, TweenId b) { return a.m_value == b.m_value; }

private:
    uint32_t m_value = 0;
};

// A stable copy of `text` shared by every caller that interns the same text (material property names).
const std::string& internString(std::string_view text);

} // namespace eng
