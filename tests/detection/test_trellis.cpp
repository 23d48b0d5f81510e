// The trellis of each target: its branches carry the target's convolution
// of the bits along them, its levels are the target's, and its closest
// pair of paths lies at the target's minimum distance.
#include "detection/trellis.h"

#include "tests/detection/target_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <set>
#include <tuple>
#include <vector>

namespace {

TEST(Trellis, BranchesCarryTheTargetsConvolutionOfTheirBits)
{
    for (const TestTarget& target : kTestTargets) {
        SCOPED_TRACE(target.name);
        const Trellis trellis(target.g);
        ASSERT_EQ(trellis.States(), 1 << (target.g.size() - 1));
        const TargetStream stream = RandomStream(target.g, 2000, 0.0, 7);
        int state = 0;
        for (uint8_t bit : stream.history)
            state = trellis.Successor(state, bit);
        for (std::size_t n = 0; n < stream.bits.size(); ++n) {
            const int oldest = state >> (trellis.Memory() - 1);
            const int next = trellis.Successor(state, stream.bits[n]);
            ASSERT_EQ(trellis.Predecessor(next, oldest), state) << n;
            ASSERT_EQ(Trellis::NewestBit(next), stream.bits[n]) << n;
            ASSERT_EQ(trellis.Output(next, oldest), static_cast<float>(stream.clean[n])) << n;
            state = next;
        }
    }
}

TEST(Trellis, LevelsAreTheTargetsOwn)
{
    const std::vector<std::set<float>> levels
        = {{-1, 0, 1}, {-2, -1, 0, 1, 2}, {-3, -2, -1, 0, 1, 2, 3}};
    for (std::size_t t = 0; t < kTestTargets.size(); ++t) {
        const Trellis trellis(kTestTargets[t].g);
        std::set<float> seen;
        for (int s = 0; s < trellis.States(); ++s)
            for (int d = 0; d < 2; ++d)
                seen.insert(trellis.Output(s, d));
        EXPECT_EQ(seen, levels[t]) << kTestTargets[t].name;
    }
}

// The smallest squared distance between two paths that part from one state
// and meet again: a shortest-path search over pairs of states.
double MinimumDistance2(const Trellis& trellis)
{
    using Entry = std::tuple<double, int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    const auto branch = [&](int from, int bit, int& to) {
        to = trellis.Successor(from, bit);
        return double(trellis.Output(to, from >> (trellis.Memory() - 1)));
    };
    for (int from = 0; from < trellis.States(); ++from) {
        int one = 0, other = 0;
        const double d = branch(from, 0, one) - branch(from, 1, other);
        queue.emplace(d * d, one, other);
    }
    std::set<std::pair<int, int>> done;
    while (!queue.empty()) {
        const auto [cost, a, b] = queue.top();
        queue.pop();
        if (a == b)
            return cost;
        if (!done.insert({a, b}).second)
            continue;
        for (int bitA = 0; bitA < 2; ++bitA)
            for (int bitB = 0; bitB < 2; ++bitB) {
                int nextA = 0, nextB = 0;
                const double d = branch(a, bitA, nextA) - branch(b, bitB, nextB);
                queue.emplace(cost + d * d, nextA, nextB);
            }
    }
    return -1;
}

TEST(Trellis, ClosestPathsLieAtTheMinimumDistance)
{
    for (const TestTarget& target : kTestTargets)
        EXPECT_EQ(MinimumDistance2(Trellis(target.g)), target.minDistance2) << target.name;
    // E2PR4's closest pair is not one bit apart: that pair lies at
    // 4 * sum g_i^2 = 10.
    EXPECT_LT(kTestTargets[2].minDistance2, 4 * kTestTargets[2].power);
}

}  // namespace
