/*
 * Keeps typed values in one in-memory map and tells the backend about changes through the
 * changed() and clearedAll() hooks. Reads go through find() and setters through set(), so type
 * checks and change detection each follow one pattern. The free functions below turn types and
 * values into text and back.
 */
#include "engine/services/key_value_store.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include <charconv>
#include <cmath>

namespace eng {

// The pointer refers into the map: it stays good until that key is deleted or the map is cleared,
// and a later set() of the key shows through it.
const KeyValueStore::Value* KeyValueStore::find(const std::string& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

// Nothing is converted between types: a key holding the float 3.0 gives defaultValue here, not 3.
int32_t KeyValueStore::getInt(const std::string& key, int32_t defaultValue) const {
    const Value* v = find(key);
    return v && std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : defaultValue;
}

float KeyValueStore::getFloat(const std::string& key, float defaultValue) const {
    const Value* v = find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) const {
    const Value* v = find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : defaultValue;
}

// A refused NaN leaves any earlier value of the key in place.
void KeyValueStore::setFloat(const std::string& key, float value) {
    // SQLite keeps NaN as NULL, so it could not be read back.
    if (!ENG_CHECK(!std::isnan(value), "the store cannot keep NaN: check the value before saving it")) return;
    set(key, Value(value));
}

void KeyValueStore::set(const std::string& key, Value value) {
    auto it = m_values.find(key);
    // Variant equality compares the type as well, so replacing int 1 with float 1.0 counts as a
    // change, while writing int 1 twice notifies once.
    if (it != m_values.end() && it->second == value) return;
    m_values[key] = std::move(value);
    // Called after the map is updated, so a backend that looks the key up in the hook finds the
    // new value.
    changed(key);
}

void KeyValueStore::deleteKey(const std::string& key) {
    // erase() returns 0 for a missing key, so deleting one notifies nobody.
    if (m_values.erase(key)) changed(key);
}

void KeyValueStore::deleteAll() {
    m_values.clear();
    // One notification stands for all keys; changed() is not called for each, so a backend that
    // tracks keys has to handle this hook too.
    clearedAll();
}

const char* storeTypeName(KeyValueStore::Type type) {
    switch (type) {
    case KeyValueStore::Type::Int:
        return "int";
    case KeyValueStore::Type::Float:
        return "float";
    case KeyValueStore::Type::String:
        return "string";
    }
    return "?";
}

// Matches against storeTypeName() so both directions share one spelling. The match is
// case-sensitive, and out is untouched on failure.
bool parseStoreType(const std::string& name, KeyValueStore::Type& out) {
    for (auto t : {KeyValueStore::Type::Int, KeyValueStore::Type::Float, KeyValueStore::Type::String})
        if (name == storeTypeName(t)) {
            out = t;
            return true;
        }
    return false;
}

std::string storeValueText(const KeyValueStore::Value& value) {
    if (auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) {
        char buf[32];
        // Without a precision argument to_chars writes the shortest text that reads back to the
        // same float: 0.1f becomes "0.1".
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
        return ec == std::errc() ? std::string(buf, end) : std::string("?");
    }
    return std::get<std::string>(value);
}

bool parseStoreValue(KeyValueStore::Type type, const std::string& text, KeyValueStore::Value& out,
                     std::string& error) {
    const char* b = text.data();
    const char* e = b + text.size();
    switch (type) {
    case KeyValueStore::Type::Int: {
        int32_t v = 0;
        auto [p, ec] = std::from_chars(b, e, v);
        // Tested first to give range its own message: "2147483648" is a whole number, but one
        // above the largest int32_t.
        if (ec == std::errc::result_out_of_range) {
            error = "'" + text + "' does not fit a 32-bit int";
            return false;
        }
        // p != e catches leftovers: "12x" parses as 12 and stops at the x.
        if (ec != std::errc() || p != e || text.empty()) {
            error = "'" + text + "' is not a whole number";
            return false;
        }
        out = v;
        return true;
    }
    case KeyValueStore::Type::Float: {
        float v = 0;
        auto [p, ec] = std::from_chars(b, e, v);
        // from_chars accepts "inf" and "nan" as floats, so the isfinite test is what turns them
        // away.
        if (ec != std::errc() || p != e || text.empty() || !std::isfinite(v)) {
            error = "'" + text + "' is not a finite float";
            return false;
        }
        out = v;
        return true;
    }
    case KeyValueStore::Type::String:
        // Saved text is shown and reported as text: bytes that are not UTF-8 would break both.
        if (!isValidUtf8(text)) {
            error = "the text is not valid UTF-8";
            return false;
        }
        out = text;
        return true;
    }
    return false;
}

} // namespace eng
