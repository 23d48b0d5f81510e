// experiment.h - one point of an error-rate curve measured on every core of
// this machine.
//
// Worker threads (worker_pool.h) take block indexes from one shared
// counter, at most the fold's window ahead of the first block not yet in,
// and simulate them (block_simulator.h); the results are folded in index
// order by an OrderedAccumulator (ordered_accumulator.h), so the point
// stops at the first block where the errors or the bits reach the rule's
// limits and counts exactly the blocks up to it: the same bytes for any
// number of threads, since a block depends on its index alone.
//
//     const PointResult r = MeasurePoint(factory, StopRule{100, 1'000'000'000});
//
// A cancel flag, read before each block is taken, stops the workers; the
// point then reports itself as not finished, with the blocks folded so
// far. A progress callback is called from the thread that called
// MeasurePoint, at most once an interval; the workers never wait for it. An
// exception from the factory or a simulator stops the point and is
// rethrown to the caller.
//
// Plain C++, no Qt.
#pragma once

#include "error_rate/block_simulator.h"
#include "error_rate/ordered_accumulator.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace error_rate {

// The point's fold so far: blocks 0 .. blocks - 1.
struct Progress {
    size_t point = 0;  // the point's index in a sweep (sweep.h); 0 alone
    uint64_t blocks = 0;
    uint64_t bits = 0;
    uint64_t errors = 0;
};

struct PointResult {
    uint64_t blocks = 0;  // blocks 0 .. blocks - 1 counted
    uint64_t bits = 0;
    uint64_t errors = 0;
    bool finished = false;  // the rule stopped it (false: cancelled first)
};

struct RunOptions {
    unsigned threads = 0;    // 0: ProcessorCount()
    size_t blocksAhead = 0;  // the fold's window; 0: 4 a thread
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(const Progress&)> progress;
    std::chrono::milliseconds progressInterval{200};
};

// The processors this thread may run on (its affinity mask), at least 1.
unsigned ProcessorCount();

PointResult MeasurePoint(
    const SimulatorFactory& factory, const StopRule& rule, const RunOptions& options = {});

}  // namespace error_rate
