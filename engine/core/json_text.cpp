#include "engine/core/json_text.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace eng {

using Json = nlohmann::ordered_json;

// The deepest nesting of lists and objects outside strings, and the line where it is first passed;
// and no NUL byte anywhere (the parser would take it for the end and ignore what follows).
static bool plainText(const std::string& text, std::string& error) {
    int depth = 0, line = 1;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (c == '\n') ++line;
        if (c == '\0') {
            error = "a NUL byte on line " + std::to_string(line) + " (what follows it would be ignored)";
            return false;
        }
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                error = "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels (line " +
                        std::to_string(line) + ")";
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Builds the value as the library's own parser would, but refuses a key given twice in one object
// (the library keeps the last silently), and appends keys without the ordered map's linear search,
// so that an object of a million keys costs no more than a list of a million values.
class Builder : public nlohmann::json_sax<Json> {
public:
    explicit Builder(Json& root) : m_root(root) {}
    std::string duplicate; // the path of the first key given twice

    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t v, const string_t&) override { return add(v); }
    bool string(string_t& v) override { return add(std::move(v)); }
    bool binary(binary_t& v) override { return add(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        Frame& f = m_stack.back();
        if (!f.keys.insert(k).second) {
            duplicate = path() + (m_stack.size() > 1 ? "." : "") + k;
            return false;
        }
        f.key = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        m_error = e.what();
        return false;
    }
    const std::string& error() const { return m_error; }

private:
    struct Frame {
        Json* value;
        std::unordered_set<std::string> keys;
        std::string key;
        size_t index = 0;
    };

    Json* place(Json&& v) {
        if (m_stack.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        Frame& f = m_stack.back();
        if (f.value->is_array()) {
            ++f.index;
            return &f.value->get_ref<Json::array_t&>().emplace_back(std::move(v));
        }
        // The key was checked to be new: append it without the map's search.
        auto& members = static_cast<std::vector<std::pair<const std::string, Json>>&>(
            f.value->get_ref<Json::object_t&>());
        return &members.emplace_back(f.key, std::move(v)).second;
    }
    bool add(Json&& v) {
        place(std::move(v));
        return true;
    }
    bool open(Json&& v) {
        Json* at = place(std::move(v));
        m_stack.push_back({at, {}, {}, 0});
        return true;
    }
    bool close() {
        m_stack.pop_back();
        return true;
    }
    // Where the key being read sits: "templates[3].components[0]".
    std::string path() const {
        std::string p;
        for (size_t i = 0; i + 1 < m_stack.size(); ++i) {
            const Frame& f = m_stack[i];
            if (f.value->is_array()) p += "[" + std::to_string(f.index - 1) + "]";
            else p += (p.empty() ? "" : ".") + f.key;
        }
        return p;
    }

    Json& m_root;
    std::vector<Frame> m_stack;
    std::string m_error;
};

bool parseJsonText(const std::string& text, Json& out, std::string& error) {
    if (!plainText(text, error)) return false;
    Json parsed;
    Builder builder(parsed);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        // Numbers out of range; the parser's message carries the position.
        error = std::string("invalid JSON: ") + e.what();
        return false;
    }
    if (!ok) {
        error = builder.duplicate.empty() ? "invalid JSON: " + builder.error()
                                          : "key \"" + builder.duplicate + "\" is given twice";
        return false;
    }
    out = std::move(parsed);
    return true;
}

bool readRegularFile(const std::string& path, std::string& out, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    if (ec && type != fs::file_type::not_found) {
        why = "cannot be read (" + ec.message() + ")";
        return false;
    }
    switch (type) {
    case fs::file_type::regular:
        break;
    case fs::file_type::not_found:
        why = "cannot be read";
        return false;
    case fs::file_type::directory:
        why = "is a folder, not a file";
        return false;
    case fs::file_type::fifo:
        why = "is a FIFO, not a file";
        return false;
    case fs::file_type::block:
    case fs::file_type::character:
        why = "is a device, not a file";
        return false;
    default:
        why = "is no ordinary file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (!in) {
        why = "cannot be read";
        return false;
    }
    out = std::move(ss).str();
    return true;
}

} // namespace eng
