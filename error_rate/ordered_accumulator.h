// ordered_accumulator.h - a measurement's per-block results folded in
// block order, and its stopping rule decided on that order.
//
// Blocks are computed in any order, on any thread or process; their results
// are folded here in index order only. The rule stops at the first block n
// at which the errors of blocks 0 .. n reach maxErrors or their bits reach
// maxBits, and the measurement is exactly blocks 0 .. n: the same numbers
// however many threads or processes computed them and whichever finished
// first. Results that arrive ahead of the first missing block wait in a
// window of fixed size (allocated once); a block may be started only
// inside it, which bounds both the memory and the blocks computed for
// nothing once the rule is decided.
//
// Not thread-safe: the threaded experiment (experiment.h) holds it under its
// lock; a program that spreads blocks over processes keeps one in the
// process that deals them and folds what the others send back.
//
//     OrderedAccumulator fold(rule, window);
//     if (fold.MayStart(block)) ... compute ... fold.Add(block, result);
//     if (fold.Decided()) report(fold.Total(), fold.Folded());
//
// Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace error_rate {

// What one block, or a run of blocks, measured.
struct BlockResult {
    uint64_t bits = 0;
    uint64_t errors = 0;
};

struct StopRule {
    uint64_t maxErrors = 100;
    uint64_t maxBits = 1'000'000'000;

    bool Reached(const BlockResult& total) const
    {
        return total.errors >= maxErrors || total.bits >= maxBits;
    }
};

class OrderedAccumulator {
public:
    // window >= 1: how many blocks from the first unfolded one on may be in
    // flight at once.
    OrderedAccumulator(StopRule rule, size_t window);

    // Whether block may be started now: the rule is open and block lies in
    // the window. Once true for a block it stays true until the rule is
    // decided, as the window only moves on.
    bool MayStart(uint64_t block) const;
    // Folds the result of a block started under MayStart, at once or when
    // the blocks before it are in; a result that comes after the rule is
    // decided is dropped. Returns whether the rule is decided now.
    bool Add(uint64_t block, BlockResult result);

    bool Decided() const { return FDecided; }
    // Blocks folded: 0 .. Folded() - 1; once decided, the last is the block
    // the rule stopped at.
    uint64_t Folded() const { return FFolded; }
    // Their sum.
    BlockResult Total() const { return FTotal; }
    size_t Window() const { return FPending.size(); }

private:
    void FoldReadyBlocks();

    StopRule FRule;
    std::vector<BlockResult> FPending;  // by block % window
    std::vector<bool> FArrived;
    uint64_t FFolded = 0;
    BlockResult FTotal;
    bool FDecided = false;
};

}  // namespace error_rate
