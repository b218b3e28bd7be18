/*
 * Formats printf-style messages and passes them through one write(), which keeps warnings and
 * errors in memory, echoes to stderr and appends to the log file if one is open. These paths share
 * a single LogState, so the quiet and silent switches affect only the echo, not what is kept or
 * filed. Failed checks either end the process or come back through error() as ordinary log lines.
 */
#include "engine/core/log.h"
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

namespace eng {
namespace {
// Kept lines of each level; a flood of one warning must not grow the report (and memory) without end.
constexpr size_t kKeptLines = 1000;

struct LogState {
    FILE* file = nullptr;
    bool quiet = false;
    bool silent = false;
    std::vector<std::string> warnings, errors;
};
// Built on first use, so a line logged while other static objects are being constructed still
// finds a working state.
LogState& state() {
    static LogState s;
    return s;
}

// Formats twice: the first pass only measures, the second fills a string of that size. Measuring
// uses up a va_list, hence the copy. A formatting failure gives an empty string.
std::string vformat(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string s(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(s.data(), size_t(n) + 1, fmt, ap);
    return s;
}
} // namespace

namespace log {

void write(LogLevel level, const std::string& message) {
    LogState& s = state();
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    if (level != LogLevel::Info) {
        std::vector<std::string>& kept = level == LogLevel::Warning ? s.warnings : s.errors;
        // Entries 0 to 999 are messages and entry 1000 is the notice; at size 1001 neither branch
        // applies, so the list stops growing.
        if (kept.size() < kKeptLines)
            kept.push_back(message);
        else if (kept.size() == kKeptLines)
            kept.push_back("more lines follow in the log; only the first " + std::to_string(kKeptLines) +
                           " are kept");
    }
    if (!s.silent && (level != LogLevel::Info || !s.quiet)) std::fprintf(stderr, "%s: %s\n", tag, message.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s: %s\n", tag, message.c_str());
        // Flushed per line so that the file holds everything written before an abort.
        std::fflush(s.file);
    }
}

// A macro because va_start must run in the variadic function itself.
#define ENG_LOG_IMPL(level)                                                                                  \
    va_list ap;                                                                                              \
    va_start(ap, fmt);                                                                                       \
    std::string msg = vformat(fmt, ap);                                                                      \
    va_end(ap);                                                                                              \
    write(level, msg)

void info(const char* fmt, ...) { ENG_LOG_IMPL(LogLevel::Info); }
void warning(const char* fmt, ...) { ENG_LOG_IMPL(LogLevel::Warning); }
void error(const char* fmt, ...) { ENG_LOG_IMPL(LogLevel::Error); }

bool openFile(const std::string& path) {
    // The old file is closed first, so a failed open leaves no log file at all.
    closeFile();
    state().file = std::fopen(path.c_str(), "a");
    return state().file != nullptr;
}

void closeFile() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}

void setQuiet(bool quiet) { state().quiet = quiet; }
void setSilent(bool silent) { state().silent = silent; }
const std::vector<std::string>& warnings() { return state().warnings; }
const std::vector<std::string>& errors() { return state().errors; }
void resetCounters() {
    state().warnings.clear();
    state().errors.clear();
}

} // namespace log

namespace detail {
// Writes straight to stderr, so setSilent does not hide it.
void assertFailed(const char* cond, const char* msg, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n  %s\n", file, line, cond, msg);
    std::abort();
}

namespace {
#ifdef NDEBUG
bool s_checksStop = false;
#else
bool s_checksStop = true;
#endif
} // namespace

bool setChecksStop(bool stop) { return std::exchange(s_checksStop, stop); }

bool checkFailed(const char* cond, const char* msg, const char* file, int line) {
    if (s_checksStop) assertFailed(cond, msg, file, line);
    // Lasts for the whole process: resetCounters does not make a place report again.
    static std::set<std::string> s_reported;
    if (s_reported.insert(std::string(file) + ":" + std::to_string(line)).second)
        log::error("%s:%d: check failed: %s (%s); going on without it", file, line, cond, msg);
    return false;
}
} // namespace detail
} // namespace eng
