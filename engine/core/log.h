#pragma once
// The platform log: every line goes to stderr and, once a data directory is open, to its log file.
// Warnings and errors are counted and kept for the headless report.
#include <cstdarg>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

namespace log {

void info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void write(LogLevel level, const std::string& message);

// Opens (appends to) the log file; false when it cannot be created.
bool openFile(const std::string& path);
void closeFile();
// Info lines are not echoed to stderr when quiet (headless runs and tests).
void setQuiet(bool quiet);
// Nothing is echoed to stderr when silent; lines are still kept below and written to the log file.
// For fuzz targets, whose millions of inputs would otherwise write gigabytes of warnings.
void setSilent(bool silent);

// Warning and error lines since the last reset, in order: the first 1000 of each, then one line
// saying that more followed.
const std::vector<std::string>& warnings();
const std::vector<std::string>& errors();
void resetCounters();

} // namespace log
} // namespace eng

// Programmer errors: a broken invariant that content cannot cause. The message says the fix.
#define ENG_ASSERT(cond, msg)                                                                                \
    do {                                                                                                     \
        if (!(cond)) ::eng::detail::assertFailed(#cond, msg, __FILE__, __LINE__);                            \
    } while (0)

// Broken invariants a running game survives. A debug build stops at once, as ENG_ASSERT does; a
// release build logs the first failure of each place as an error with the fix, and the expression
// is false, so the caller takes its safe path:
//     if (!ENG_CHECK(layer >= 0 && layer < 32, "layers are 0..31")) return;
// ENG_ASSERT is kept for start-up errors: the engine context made twice or used before it exists.
#define ENG_CHECK(cond, msg)                                                                                 \
    (static_cast<bool>(cond) || ::eng::detail::checkFailed(#cond, msg, __FILE__, __LINE__))

namespace eng::detail {
[[noreturn]] void assertFailed(const char* cond, const char* msg, const char* file, int line);
// Stops (see setChecksStop) or logs once per place; false.
bool checkFailed(const char* cond, const char* msg, const char* file, int line);
// Whether a failed ENG_CHECK stops the process: on in debug builds, off in release (and in the
// tests of the release behaviour). Returns the previous setting.
bool setChecksStop(bool stop);
} // namespace eng::detail
