// ordered_accumulator.cpp - the window of waiting results and the fold.
#include "error_rate/ordered_accumulator.h"

#include <cassert>

namespace error_rate {

// Keeps waiting results in a ring indexed by block % window: Add stores one, then folds the
// unbroken run that starts at FFolded into FTotal.
OrderedAccumulator::OrderedAccumulator(StopRule rule, size_t window)
    : FRule(rule), FPending(window), FArrived(window, false)
{
    assert(window >= 1);
}

bool OrderedAccumulator::MayStart(uint64_t block) const
{
    // The comparison comes first so that the subtraction cannot wrap below zero. With a window of
    // 4 and FFolded at 6, blocks 6 to 9 pass.
    return !FDecided && block >= FFolded && block - FFolded < FPending.size();
}

bool OrderedAccumulator::Add(uint64_t block, BlockResult result)
{
    if (FDecided)
        return true;
    assert(MayStart(block));
    const size_t slot = static_cast<size_t>(block % FPending.size());
    assert(!FArrived[slot]);
    FPending[slot] = result;
    FArrived[slot] = true;
    FoldReadyBlocks();
    return FDecided;
}

void OrderedAccumulator::FoldReadyBlocks()
{
    for (;;) {
        const size_t slot = static_cast<size_t>(FFolded % FPending.size());
        if (!FArrived[slot])
            return;
        // Frees the slot for block FFolded + window, which shares it.
        FArrived[slot] = false;
        FTotal.bits += FPending[slot].bits;
        FTotal.errors += FPending[slot].errors;
        ++FFolded;
        if (FRule.Reached(FTotal)) {
            FDecided = true;
            return;
        }
    }
}

}  // namespace error_rate
