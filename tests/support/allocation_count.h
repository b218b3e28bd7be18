#pragma once
// Counts heap allocations: the test binary replaces the global operator new (allocation_count.cpp),
// and a scope counts the allocations made while it is open.

namespace testsupport {

// Whether the replaced operator new sees allocations at all (sanitizer builds included).
bool allocationsAreCounted();

class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    // Stops counting; the allocations made since the scope opened.
    long stop();

private:
    long m_start, m_end = 0;
    bool m_open = true;
};

} // namespace testsupport
