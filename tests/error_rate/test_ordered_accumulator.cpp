// The fold of per-block results: in index order whatever the arrival
// order, stopping at the first block where either limit is reached, never
// taking a block outside its window or a result after the stop.
#include "error_rate/ordered_accumulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace error_rate;

// Errors and bits of block b of a script.
BlockResult Scripted(uint64_t b)
{
    return {b % 5 == 2 ? 1000u : 4096u, (b * 7) % 3};
}

// The block the rule stops at, by a plain running sum.
uint64_t StopBlock(const StopRule& rule)
{
    BlockResult total;
    for (uint64_t b = 0;; ++b) {
        total.bits += Scripted(b).bits;
        total.errors += Scripted(b).errors;
        if (total.errors >= rule.maxErrors || total.bits >= rule.maxBits)
            return b;
    }
}

TEST(OrderedAccumulator, FoldsInIndexOrderWhateverTheArrivalOrder)
{
    OrderedAccumulator fold(StopRule{1000, 1'000'000}, 4);
    EXPECT_TRUE(fold.MayStart(3));
    EXPECT_FALSE(fold.MayStart(4)) << "outside the window";
    fold.Add(2, {10, 1});
    fold.Add(1, {20, 2});
    EXPECT_EQ(fold.Folded(), 0u) << "block 0 is not in";
    EXPECT_FALSE(fold.MayStart(4));
    fold.Add(0, {30, 3});
    EXPECT_EQ(fold.Folded(), 3u);
    EXPECT_EQ(fold.Total().bits, 60u);
    EXPECT_EQ(fold.Total().errors, 6u);
    EXPECT_FALSE(fold.MayStart(2)) << "already folded";
    EXPECT_TRUE(fold.MayStart(6));
    EXPECT_FALSE(fold.MayStart(7));
}

TEST(OrderedAccumulator, StopsAtTheFirstBlockThatReachesEitherLimit)
{
    const StopRule rules[] = {
        {100, 10'000'000},  // the errors first
        {1000, 200'000},    // the bits first
        {1, 1'000'000},     // at block 1, the first with an error
        {1000, 4096},       // at block 0
    };
    for (const StopRule& rule : rules) {
        const uint64_t stop = StopBlock(rule);
        constexpr size_t kWindow = 5;
        OrderedAccumulator fold(rule, kWindow);
        // Blocks arrive in each window backwards, and some past the stop.
        uint64_t sent = 0;
        while (!fold.Decided()) {
            for (uint64_t b = sent + kWindow; b-- > sent;)
                if (fold.MayStart(b))
                    fold.Add(b, Scripted(b));
            sent += kWindow;
        }
        EXPECT_EQ(fold.Folded(), stop + 1) << rule.maxErrors << " errors, " << rule.maxBits;
        BlockResult expected;
        for (uint64_t b = 0; b <= stop; ++b) {
            expected.bits += Scripted(b).bits;
            expected.errors += Scripted(b).errors;
        }
        EXPECT_EQ(fold.Total().bits, expected.bits);
        EXPECT_EQ(fold.Total().errors, expected.errors);
        EXPECT_FALSE(fold.MayStart(fold.Folded()));
        EXPECT_TRUE(fold.Add(fold.Folded(), {1, 1})) << "still decided";
        EXPECT_EQ(fold.Total().bits, expected.bits) << "a late result is dropped";
    }
}

}  // namespace
