/*
 * Turns reports into JSON lines held in memory and appends them to a file in batches. Both
 * services build their own fields and hand them to an NdjsonSink, which puts the common fields in
 * front and writes on flush(). The progression service flushes itself from deliver(), while the
 * event service waits for its flush() to be called.
 */
#include "engine/services/local_analytics.h"
#include "engine/core/log.h"
#include <chrono>
#include <cstdio>
#include <ctime>

namespace eng {

const char* progressionStatusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "start";
    case ProgressionStatus::Complete:
        return "complete";
    case ProgressionStatus::Fail:
        return "fail";
    }
    return "?";
}

static std::string wallNow() {
    // Seconds and milliseconds come from one clock reading; two readings could straddle a second
    // and disagree.
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    int ms =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char msText[8];
    std::snprintf(msText, sizeof msText, ".%03dZ", ms);
    return std::string(buf) + msText;
}

void NdjsonSink::add(const nlohmann::ordered_json& fields) {
    nlohmann::ordered_json line;
    line["seq"] = ++m_seq;
    line["launch"] = m_context.launch;
    line["time"] = m_context.now ? m_context.now() : 0.0;
    line["wall"] = wallNow();
    line["build"] = m_context.build;
    for (auto& [k, v] : fields.items())
        line[k] = v;
    // Replace keeps a stray invalid UTF-8 byte in a name from losing the whole line.
    m_pending.push_back(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool NdjsonSink::flush() {
    if (m_pending.empty()) return true;
    if (m_path.empty()) {
        m_pending.clear();
        return true;
    }
    FILE* f = std::fopen(m_path.c_str(), "a");
    bool ok = f != nullptr;
    for (size_t i = 0; ok && i < m_pending.size(); ++i)
        ok = std::fputs(m_pending[i].c_str(), f) >= 0 && std::fputc('\n', f) != EOF;
    // Buffered output may fail only at the close, so its result counts too.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok)
        log::error("analytics: %s: cannot be written; %zu line(s) dropped", m_path.c_str(), m_pending.size());
    // Cleared after a failure as well, so memory does not grow; the sequence number is not
    // rewound, so lost lines can show as a gap.
    m_pending.clear();
    return ok;
}

void LocalProgressionAnalytics::initialize() { m_sink.add({{"type", "initialize"}}); }

void LocalProgressionAnalytics::progressionEvent(ProgressionStatus status, const std::string& level) {
    m_sink.add({{"type", "progression"}, {"status", progressionStatusName(status)}, {"level", level}});
}

void LocalProgressionAnalytics::designEvent(const std::string& eventName) {
    m_sink.add({{"type", "design"}, {"event", eventName}});
}

void LocalProgressionAnalytics::deliver(double realtime) {
    if (realtime - m_lastFlush < kFlushInterval) return;
    // Set whatever the outcome, so a failed write is not followed by another attempt every frame.
    // A flush at 20.4 makes the next one due at 40.4.
    m_lastFlush = realtime;
    flush();
}

void LocalEventAnalytics::reportEvent(const std::string& name, const EventParams& params) {
    // Starts as an object so that an event without parameters writes {} and not null.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (auto& [k, v] : params.entries()) {
        if (auto* i = std::get_if<int32_t>(&v))
            p[k] = *i;
        else
            p[k] = std::get<std::string>(v);
    }
    m_sink.add({{"event", name}, {"params", std::move(p)}});
}

} // namespace eng
