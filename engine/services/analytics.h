#pragma once
// The two analytics services: progression events (start / complete / fail of a named level, design
// events, the build version) and named events with an ordered map of string and 32-bit int
// parameters. Reporting is fire-and-forget; nothing the game does waits for a service.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

enum class ProgressionStatus { Start, Complete, Fail };
const char* progressionStatusName(ProgressionStatus status); // "start", "complete", "fail"

class ProgressionAnalytics {
public:
    virtual ~ProgressionAnalytics() = default;
    virtual void initialize() = 0;
    // The build version every later event carries.
    virtual void configureBuild(const std::string& version) = 0;
    virtual void progressionEvent(ProgressionStatus status, const std::string& level) = 0;
    virtual void designEvent(const std::string& eventName) = 0;
};

// Parameters in the order they were added; integers stay integers.
class EventParams {
public:
    using Value = std::variant<std::string, int32_t>;
    EventParams& add(const std::string& name, const std::string& value) { return put(name, Value(value)); }
    EventParams& add(const std::string& name, const char* value) {
        return put(name, Value(std::string(value)));
    }
    EventParams& add(const std::string& name, int32_t value) { return put(name, Value(value)); }
    const std::vector<std::pair<std::string, Value>>& entries() const { return m_entries; }
    bool operator==(const EventParams&) const = default;

private:
    // A name added twice keeps its first place and takes the new value, as a map would.
    EventParams& put(const std::string& name, Value v) {
        for (auto& e : m_entries)
            if (e.first == name) {
                e.second = std::move(v);
                return *this;
            }
        m_entries.emplace_back(name, std::move(v));
        return *this;
    }
    std::vector<std::pair<std::string, Value>> m_entries;
};

class EventAnalytics {
public:
    virtual ~EventAnalytics() = default;
    // Buffers the event; it reaches the service at the next flush.
    virtual void reportEvent(const std::string& name, const EventParams& params) = 0;
    virtual void flush() = 0;
};

} // namespace eng
