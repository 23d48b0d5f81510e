// The shared allocation counter: what it counts, on which thread, the
// allocation it fails and the blocks it sees left behind.
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

namespace {

namespace counter = allocation_counter;

// Where a block escapes to, so that the optimiser cannot elide a new and
// delete pair.
void* volatile gSink = nullptr;

void NewAndDelete()
{
    int* p = new int(0);
    gSink = p;
    delete p;
}

TEST(AllocationCounter, CountsNewAndMallocOnTheStartingThreadOnly)
{
    // SCOPED_TRACE-free stretch: every allocation this thread makes from here to Stop goes into
    // the count, so results are held in locals and compared later where they matter.
    counter::Start();
    NewAndDelete();
    auto array = std::make_unique<char[]>(64);
    gSink = array.get();
    std::thread other([] { NewAndDelete(); });  // the thread object itself allocates here
    // Read only after the thread object is built, because its construction may allocate on this
    // thread. The join then guarantees that the other thread's new has run, so an unchanged count
    // proves it was left out.
    const long beforeJoin = counter::Allocations();
    other.join();
    EXPECT_EQ(counter::Allocations(), beforeJoin) << "the other thread's new is not counted";
    void* raw = std::malloc(16);
    gSink = raw;
    const long withMalloc = counter::Allocations();
    std::free(raw);
    counter::Stop();
    NewAndDelete();

    // A lower bound: the int in NewAndDelete and the char array make two, and what std::thread
    // allocates depends on the library.
    EXPECT_GE(counter::NewCalls(), 2);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(withMalloc, beforeJoin) << "a sanitizer's malloc is not seen";
#else
    EXPECT_EQ(withMalloc, beforeJoin + 1) << "malloc is seen";
#endif
    EXPECT_EQ(counter::Allocations(), withMalloc) << "nothing counted after Stop";
}

TEST(AllocationCounter, FailsTheNumberedNewAndNoOther)
{
    for (long failAt : {0L, 1L, 3L}) {
        SCOPED_TRACE(failAt);
        counter::Start(failAt);
        // -1 means that no call has failed yet, which also lets the handler notice a second
        // failure.
        long failedAt = -1;
        for (long i = 0; i < 5; ++i) {
            try {
                NewAndDelete();
            } catch (const std::bad_alloc&) {
                EXPECT_EQ(failedAt, -1) << "a second failure";
                failedAt = i;
            }
        }
        // The loop makes calls 0 to 4, so this is call 5, past each failAt tried. The total of 6
        // therefore includes the call that threw and this nothrow one.
        int* quiet = new (std::nothrow) int(0);
        gSink = quiet;
        counter::Stop();
        delete quiet;
        EXPECT_EQ(failedAt, failAt);
        EXPECT_NE(quiet, nullptr);
        EXPECT_EQ(counter::NewCalls(), 6);
    }
}

TEST(AllocationCounter, NamesBlocksLeftBehind)
{
    counter::Start();
    int* kept = new int(1);
    gSink = kept;
    NewAndDelete();
    int* keptToo = new (std::nothrow) int(3);
    gSink = keptToo;
    // Two blocks are live, kept and keptToo, since NewAndDelete released its own; deleting kept
    // leaves one.
    const int live = counter::LiveBlocks();
    delete kept;
    const int liveAfterDelete = counter::LiveBlocks();
    counter::Stop();
    delete keptToo;
    EXPECT_EQ(live, 2);
    EXPECT_EQ(liveAfterDelete, 1);
}

}  // namespace
