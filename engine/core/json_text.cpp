#include "engine/core/json_text.h"

namespace eng {

// The deepest nesting of lists and objects outside strings, and the line where it is first passed.
static bool withinDepth(const std::string& text, int& line) {
    int depth = 0;
    bool inString = false, escaped = false;
    line = 1;
    for (char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool parseJsonText(const std::string& text, nlohmann::ordered_json& out, std::string& error) {
    int line = 0;
    if (!withinDepth(text, line)) {
        error = "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels (line " +
                std::to_string(line) + ")";
        return false;
    }
    try {
        out = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors and numbers out of range alike; the parser's message carries the position.
        error = std::string("invalid JSON: ") + e.what();
        return false;
    }
    return true;
}

} // namespace eng
