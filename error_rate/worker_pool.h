// worker_pool.h - threads that simulate the blocks a dealer hands out.
//
// RunWorkers starts the threads, each with its own simulator from the
// factory, and each takes a block from the dealer, simulates it and gives
// the result back, until the dealer has no more for it. Where the blocks
// come from and where their results go is the dealer's: MeasurePoint
// (experiment.h) deals from a shared counter into a fold on this machine; a
// program that spreads a point over processes deals, in each of them, the
// blocks that the process folding them has sent, and sends the results
// back.
//
// The calling thread waits, and every interval calls onInterval (for
// progress, or to tend a connection); if the factory, a simulator or a
// thread's start fails, the dealer is aborted, the other workers stop at
// their next block, and the first failure is rethrown once all have ended.
//
//     RunWorkers(factory, dealer, ProcessorCount(), 200ms, [&] { Report(); });
//
// Plain C++, no Qt.
#pragma once

#include "error_rate/block_simulator.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace error_rate {

class BlockDealer {
public:
    virtual ~BlockDealer() = default;
    // The next block for a worker, or none once the point needs no more
    // from it. May wait; called from the workers at once.
    virtual std::optional<uint64_t> Take() = 0;
    // The result of a block from Take.
    virtual void Give(uint64_t block, BlockResult result) = 0;
    // After a failure: every Take, waiting or to come, returns none.
    virtual void Abort() = 0;
};

void RunWorkers(const SimulatorFactory& factory, BlockDealer& dealer, unsigned threads,
    std::chrono::milliseconds interval, const std::function<void()>& onInterval);

}  // namespace error_rate
