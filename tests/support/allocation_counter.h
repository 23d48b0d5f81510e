// allocation_counter.h - counts the heap allocations a test makes, and can
// make one of them fail.
//
// Linking the allocation_counter library replaces the program's operator
// new and delete (every form), and without a sanitizer also malloc, calloc
// and realloc, so that allocations inside Qt's own containers are seen too;
// a sanitizer owns malloc, and then only operator new is seen.
//
// Counting covers the thread that called Start and no other, so a test can
// count its GUI thread's work while the platform's helper threads allocate
// as they like. At most one count runs at a time.
#pragma once

namespace allocation_counter {

constexpr long kNeverFail = -1;

// Starts counting on the calling thread from zero. The operator new call
// numbered failAt (0 is the first after Start) throws std::bad_alloc
// instead of allocating.
void Start(long failAt = kNeverFail);
void Stop();

// Allocations counted since the last Start: every operator new call, plus
// every malloc, calloc and realloc where the build lets them be seen.
long Allocations();
// operator new calls counted since the last Start, the failing one included:
// the numbering that failAt refers to.
long NewCalls();
// Blocks from counted operator new calls that no delete on the counting
// thread has released yet (up to a few thousand are tracked).
int LiveBlocks();

}  // namespace allocation_counter
