// The add-compare-select kernels: the branch metric as defined, and every
// path this processor has giving the portable path's metrics, decisions and
// traceback, bit for bit, on noisy samples and on samples no channel gives
// (not numbers, infinite, far off), in runs of every length.
#include "detection/acs_kernels.h"
#include "detection/branch_metric.h"

#include "tests/detection/target_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(BranchMetric, IsTheSquaredDistanceIn4096thsRoundedAndCapped)
{
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float y, value;
        int32_t metric;
    };
    const Case cases[] = {
        {1, 0, 4096},
        {0, 1, 4096},
        {0.5f, -0.5f, 4096},
        {3, -3, 36 * 4096},
        {1.0078125f, 0, 4160},  // 4160.25
        {1.0f / 64, 0, 1},      // exactly one unit
        {0.01f, 0, 0},          // 0.4096
        {0.02f, 0, 2},          // 1.6384
        {-13, 3, 1048576},      // (16 levels)^2: the cap itself
        {20, 0, 1048576},
        {kNan, 0, 1048576},
        {kInf, 0, 1048576},
        {-kInf, 3, 1048576},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BranchMetric(c.y * kSampleScale, c.value * kSampleScale), c.metric)
            << c.y << " from " << c.value;
}

// Noisy samples of random bits with, now and then, one that no channel
// gives.
std::vector<float> KernelSamples(const std::vector<double>& g, std::size_t count)
{
    TargetStream stream = RandomStream(g, count, 0.4, 3);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1e30f,
        -1e30f, 0.0f, -0.0f, 1e-40f, 20.0f, -17.5f};
    for (std::size_t k = 0; k < std::size(odd); ++k)
        stream.samples[97 * k + 50] = odd[k];
    return stream.samples;
}

struct KernelRun {
    std::vector<int32_t> metrics;
    std::vector<uint32_t> decisions;
    std::vector<uint8_t> walkBits;
    uint32_t walkState = 0;
};

// The kernel over the samples in runs of growing and odd lengths, the
// metrics carried from run to run, walking back over a window of made-up
// decision words all the while.
KernelRun RunKernel(AcsKernel kernel, const AcsTables& tables, int states,
    const std::vector<float>& samples, const std::vector<uint32_t>& window)
{
    KernelRun run;
    alignas(64) int32_t metrics[AcsTables::kLanes] = {};
    run.decisions.assign(samples.size(), 0);
    run.walkBits.assign(window.size(), 2);
    TracebackWalk walk{window.data(), run.walkBits.data(), window.size(), 5 % uint32_t(states),
        uint32_t(states / 2)};
    const std::size_t lengths[] = {1, 2, 3, 5, 8, 13, 64, 255, 256, 1000};
    std::size_t at = 0;
    for (std::size_t k = 0; at < samples.size(); ++k) {
        const std::size_t count = std::min(lengths[k % std::size(lengths)], samples.size() - at);
        kernel(tables, metrics, samples.data() + at, count, run.decisions.data() + at, walk);
        at += count;
    }
    EXPECT_EQ(walk.steps, 0u);
    run.walkState = walk.state;
    run.metrics.assign(metrics, metrics + states);
    return run;
}

TEST(AcsKernels, EveryPathGivesThePortableMetricsDecisionsAndTraceback)
{
    // The three targets and targets of any coefficients, whose branches
    // take 8 values (one register's pairs) or more (the branch values
    // themselves).
    struct Target {
        std::vector<double> g;
        bool pairedLevels;
    };
    std::vector<Target> targets;
    for (const TestTarget& target : kTestTargets)
        targets.push_back({target.g, true});
    targets.push_back({{1.0, 0.35, -0.6}, true});
    targets.push_back({{0.7, 0.2, -0.6, -0.3}, false});
    targets.push_back({{0.3, 1.1, 0.25, -0.9, -0.45}, false});

    std::mt19937 random(11);
    for (const auto& [g, pairedLevels] : targets) {
        const Trellis trellis(g);
        const AcsTables tables = MakeAcsTables(trellis);
        EXPECT_EQ(tables.pairedLevels, pairedLevels);
        const std::vector<float> samples = KernelSamples(g, 6000);
        std::vector<uint32_t> window(3000);
        for (uint32_t& word : window)
            word = (uint32_t(random()) & ((1u << trellis.States()) - 1)) << (trellis.Memory() - 1);
        const KernelRun portable = RunKernel(AcsKernelFor(AcsPath::kPortable, trellis.States()),
            tables, trellis.States(), samples, window);
        for (AcsPath path : kAcsPaths) {
            if (!AcsPathRunsHere(path))
                continue;
            SCOPED_TRACE(testing::Message()
                << AcsPathName(path) << ", " << g.size() << " taps, " << g[1] << " second");
            const KernelRun run = RunKernel(
                AcsKernelFor(path, trellis.States()), tables, trellis.States(), samples, window);
            EXPECT_EQ(run.metrics, portable.metrics);
            EXPECT_EQ(run.decisions, portable.decisions);
            EXPECT_EQ(run.walkBits, portable.walkBits);
            EXPECT_EQ(run.walkState, portable.walkState);
        }
    }
}

}  // namespace
