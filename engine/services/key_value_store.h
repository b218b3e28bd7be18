#pragma once
// The saved progress: ints, floats and strings by key.
//
// Every implementation keeps the values in memory, so a change is visible to the next read at once;
// save() makes every change since the last save permanent in one step. A typed read of a key stored
// with another type returns the default, as a missing key does.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace eng {

class KeyValueStore {
public:
    enum class Type { Int, Float, String };
    using Value = std::variant<int32_t, float, std::string>; // index matches Type

    virtual ~KeyValueStore() = default;

    bool hasKey(const std::string& key) const { return m_values.count(key) != 0; }
    int32_t getInt(const std::string& key, int32_t defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
    const Value* find(const std::string& key) const;

    void setInt(const std::string& key, int32_t value) { set(key, Value(value)); }
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value) { set(key, Value(value)); }
    void set(const std::string& key, Value value);
    void deleteKey(const std::string& key);
    void deleteAll();

    // Makes every change since the last save permanent; false (logged) when that failed, in which
    // case the changes stay pending for the next save.
    virtual bool save() = 0;

    // Every key in key order.
    const std::map<std::string, Value>& entries() const { return m_values; }

protected:
    // Told about every change so a backend can write only what changed.
    virtual void changed(const std::string& key) { (void)key; }
    virtual void clearedAll() {}
    // Backends fill the map when they load, without change notifications.
    std::map<std::string, Value>& values() { return m_values; }

private:
    std::map<std::string, Value> m_values;
};

// Type names as the store tool and the report write them: "int", "float", "string".
const char* storeTypeName(KeyValueStore::Type type);
bool parseStoreType(const std::string& name, KeyValueStore::Type& out);
// A value as text that reads back to the same value (floats in their shortest exact form).
std::string storeValueText(const KeyValueStore::Value& value);
// Parses text as a value of the type; false with a reason when the text is no such value
// (ints are 32-bit, floats finite).
bool parseStoreValue(KeyValueStore::Type type, const std::string& text, KeyValueStore::Value& out,
                     std::string& error);

// The store of tests and of runs without a data directory: nothing is written anywhere.
class MemoryKeyValueStore : public KeyValueStore {
public:
    bool save() override {
        ++m_saves;
        return true;
    }
    int saveCount() const { return m_saves; }

private:
    int m_saves = 0;
};

} // namespace eng
