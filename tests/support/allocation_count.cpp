// The test binary's global operator new and delete, counting the allocations made while an
// AllocationCount is open.
#include "allocation_count.h"
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Routes the replaced forms of operator new through one function that adds to a running total
// while at least one scope is open. A scope notes the total when it opens and again when it stops,
// and its count is the difference. Both counters are shared by the whole process, so scopes may
// overlap and allocations by other threads are counted too.
std::atomic<int> g_counting{0}; // open counting scopes
std::atomic<long> g_allocations{0};

void* countedAlloc(std::size_t n, std::size_t align = 0) {
    if (g_counting.load(std::memory_order_relaxed) > 0) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // aligned_alloc is given a size rounded up to a multiple of the alignment: 40 bytes at 32
    // become 71 / 32 * 32 = 64. On the malloc path a request for 0 bytes becomes 1, because
    // malloc(0) may return null and orAbort would take that for lack of memory.
    void* p = align ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n ? n : 1);
    return p;
}
} // namespace

// Out of memory in a test run: stop (the game uses no exceptions).
static void* orAbort(void* p) {
    if (!p) std::abort();
    return p;
}
void* operator new(std::size_t n) { return orAbort(countedAlloc(n)); }
void* operator new[](std::size_t n) { return orAbort(countedAlloc(n)); }
void* operator new(std::size_t n, std::align_val_t a) { return orAbort(countedAlloc(n, std::size_t(a))); }
void* operator new[](std::size_t n, std::align_val_t a) { return orAbort(countedAlloc(n, std::size_t(a))); }
// The nothrow forms skip orAbort, so their callers get null on failure.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return countedAlloc(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return countedAlloc(n, std::size_t(a));
}
// Every form of delete can use free, which releases memory from both malloc and aligned_alloc and
// needs neither size nor alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }


namespace testsupport {

AllocationCount::AllocationCount() : m_start(g_allocations.load()) { ++g_counting; }
AllocationCount::~AllocationCount() { stop(); }

long AllocationCount::stop() {
    // Only the first call lowers g_counting and fixes m_end. Later calls, including the one from
    // the destructor, leave the shared counter alone and return the same count.
    if (m_open) {
        --g_counting;
        m_open = false;
        m_end = g_allocations.load();
    }
    return m_end - m_start;
}

bool allocationsAreCounted() {
    AllocationCount count;
    int* volatile probe = new int(1); // volatile: the pair may not be elided
    delete probe;
    // The single new above must give exactly 1; a count of 0 means the allocation did not pass
    // through countedAlloc.
    return count.stop() == 1;
}

} // namespace testsupport
