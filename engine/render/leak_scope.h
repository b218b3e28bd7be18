#pragma once
// Graphics drivers keep a few one-time allocations for the life of the process (Mesa loads X11
// helpers when it starts). Sanitizer builds would report them as leaks of ours, so driver start-up
// runs inside this scope, which tells LeakSanitizer to ignore allocations made meanwhile.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
namespace eng {
struct DriverAllocationScope {
    DriverAllocationScope() { __lsan_disable(); }
    ~DriverAllocationScope() { __lsan_enable(); }
};
} // namespace eng
#else
namespace eng {
struct DriverAllocationScope {
    DriverAllocationScope() {} // user-provided: a scope variable is not "unused"
};
} // namespace eng
#endif
