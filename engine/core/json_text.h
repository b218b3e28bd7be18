#pragma once
// Reading JSON that comes from outside the program (content, settings, input scripts).
//
// Everything that walks a parsed value recursively (loading object trees, copying, dumping a value
// into a message) is bounded by the nesting limit, so hostile text cannot overflow the stack, and
// no parser exception ever leaves this function.
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// Deeper than any authored file needs: a scene's object tree nests two levels per object.
constexpr int kMaxJsonDepth = 128;

// False with a message (line and column where the parser knows them) when the text is not JSON,
// nests deeper than kMaxJsonDepth, or holds a number beyond the range of a double.
bool parseJsonText(const std::string& text, nlohmann::ordered_json& out, std::string& error);

} // namespace eng
