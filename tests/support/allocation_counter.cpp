// allocation_counter.cpp - the replacement allocation functions behind
// allocation_counter.h.
//
// Nothing here may allocate: every hook runs inside an allocation. The state
// is one global, and the thread test uses pthread_self, which does not
// allocate.
#include "tests/support/allocation_counter.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr int kLiveCapacity = 4096;

struct Count {
    // Read by every thread's allocations; the rest only by the counting one.
    std::atomic<bool> active = false;
    pthread_t thread{};
    long allocations = 0;
    long newCalls = 0;
    long failAt = allocation_counter::kNeverFail;
    void* live[kLiveCapacity] = {};
    int liveCount = 0;
};
Count gCount;

bool OnCountingThread()
{
    return gCount.active.load(std::memory_order_acquire)
        && pthread_equal(pthread_self(), gCount.thread);
}

// Counts an operator new call; true when this call is the one to fail.
bool CountNew()
{
    if (!OnCountingThread())
        return false;
    ++gCount.allocations;
    return gCount.newCalls++ == gCount.failAt;
}

void TrackLive(void* block)
{
    if (OnCountingThread() && gCount.liveCount < kLiveCapacity)
        gCount.live[gCount.liveCount++] = block;
}

void ReleaseLive(void* block)
{
    if (!OnCountingThread())
        return;
    void** end = gCount.live + gCount.liveCount;
    void** found = std::find(gCount.live, end, block);
    if (found != end)
        *found = gCount.live[--gCount.liveCount];
}

}  // namespace

// Without a sanitizer operator new takes its memory from glibc directly, so
// that the malloc below does not count it a second time; free is glibc's
// either way.
#if defined(__SANITIZE_ADDRESS__)
static void* RawAllocate(std::size_t n)
{
    return std::malloc(n ? n : 1);
}
#else
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t n)
{
    if (OnCountingThread())
        ++gCount.allocations;
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n)
{
    if (OnCountingThread())
        ++gCount.allocations;
    return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n)
{
    if (OnCountingThread())
        ++gCount.allocations;
    return __libc_realloc(p, n);
}
}
static void* RawAllocate(std::size_t n)
{
    return __libc_malloc(n ? n : 1);
}
#endif

void* operator new(std::size_t n)
{
    if (CountNew())
        throw std::bad_alloc();
    void* p = RawAllocate(n);
    if (!p)
        throw std::bad_alloc();
    TrackLive(p);
    return p;
}
void operator delete(void* p) noexcept
{
    ReleaseLive(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}
// Every form of new and delete goes through the same allocator here, so none
// can meet a partner from another one (a sanitizer brings its own).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    if (CountNew())
        return nullptr;
    void* p = RawAllocate(n);
    TrackLive(p);
    return p;
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    operator delete(p);
}

namespace allocation_counter {

void Start(long failAt)
{
    gCount.active.store(false, std::memory_order_release);
    gCount.thread = pthread_self();
    gCount.allocations = 0;
    gCount.newCalls = 0;
    gCount.failAt = failAt;
    gCount.liveCount = 0;
    gCount.active.store(true, std::memory_order_release);
}

void Stop()
{
    gCount.active.store(false, std::memory_order_release);
}

long Allocations()
{
    return gCount.allocations;
}

long NewCalls()
{
    return gCount.newCalls;
}

int LiveBlocks()
{
    return gCount.liveCount;
}

}  // namespace allocation_counter
