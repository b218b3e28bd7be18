#pragma once
// The analytics services of this machine: local sinks that append one JSON object per line to
// analytics/progression.ndjson and analytics/events.ndjson of the data directory. Reports wait in
// memory until flushed (the events service by flush(), the progression service every 20 s of real
// time, both at a clean exit). Each line carries
//   "seq"     number of the line within this launch and file, from 1
//   "launch"  the launch index of the data directory, from 1
//   "time"    real time since start-up on the engine's (simulated) clock, seconds
//   "wall"    the wall-clock time of the report, UTC, ISO 8601 with milliseconds
//   "build"   the build version set on the progression service ("" before it is set)
// then, for progression lines, "type": "initialize" | "progression" (with "status" and "level") |
// "design" (with "event"); for event lines "event" and "params" (in the order added, ints as numbers).
#include "engine/services/analytics.h"
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

struct AnalyticsContext {
    int launch = 1;
    std::string build;
    std::function<double()> now; // real time since start-up
};

// Buffered NDJSON lines for one file; without a path the lines are only counted.
class NdjsonSink {
public:
    NdjsonSink(std::string path, AnalyticsContext& context) : m_path(std::move(path)), m_context(context) {}
    // Adds the common fields first, then `fields` in their order.
    void add(const nlohmann::ordered_json& fields);
    // Appends the buffered lines to the file; false (logged, lines dropped) when it cannot be written.
    bool flush();
    size_t pendingCount() const { return m_pending.size(); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    AnalyticsContext& m_context;
    std::vector<std::string> m_pending;
    uint64_t m_seq = 0;
};

class LocalProgressionAnalytics : public ProgressionAnalytics {
public:
    static constexpr double kFlushInterval = 20; // real seconds
    LocalProgressionAnalytics(std::string path, AnalyticsContext& context)
        : m_sink(std::move(path), context), m_context(context) {}
    void initialize() override;
    void configureBuild(const std::string& version) override { m_context.build = version; }
    void progressionEvent(ProgressionStatus status, const std::string& level) override;
    void designEvent(const std::string& eventName) override;

    bool flush() { return m_sink.flush(); }
    size_t pendingCount() const { return m_sink.pendingCount(); }
    // Flushes when the interval has passed since the last flush.
    void deliver(double realtime);

private:
    NdjsonSink m_sink;
    AnalyticsContext& m_context;
    double m_lastFlush = 0;
};

class LocalEventAnalytics : public EventAnalytics {
public:
    LocalEventAnalytics(std::string path, AnalyticsContext& context) : m_sink(std::move(path), context) {}
    void reportEvent(const std::string& name, const EventParams& params) override;
    void flush() override { m_sink.flush(); }
    size_t pendingCount() const { return m_sink.pendingCount(); }

private:
    NdjsonSink m_sink;
};

} // namespace eng
