// A block detected as part of the endless stream: its decisions equal a
// plain full-traceback detector's on the same samples and, bit for bit,
// those of one detector over the concatenated stream; a point's result is
// the same for any number of threads; the noiseless channel makes no error
// at the instants.
#include "channel_experiment/channel_block_simulator.h"
#include "error_rate/experiment.h"

#include "tests/channel_experiment/plain_viterbi.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using error_rate::kBlockBits;

constexpr double kNoiseless = std::numeric_limits<double>::infinity();

ExperimentPoint Point(PartialResponseTarget target, double snrDb, double density = 0,
    double jitterPercent = 0, int phaseTenths = 0)
{
    ExperimentPoint point;
    point.channel.target = target;
    if (density > 0)
        point.channel.lorentzian = LorentzianSettings{density, kDefaultEqualiserTaps};
    point.channel.jitterPercent = jitterPercent;
    point.snrDb = snrDb;
    point.phaseTenths = phaseTenths;
    point.seed = 7;
    return point;
}

// The samples and bits of positions [first, first + count), walked in chunks.
void Walk(ChannelSampler& sampler, int64_t first, size_t count, std::vector<float>& samples,
    std::vector<uint8_t>& bits)
{
    samples.resize(count);
    bits.resize(count);
    sampler.Start(first);
    for (size_t at = 0; at < count; at += ChannelSampler::kChunk) {
        const size_t n = std::min(ChannelSampler::kChunk, count - at);
        sampler.Next(std::span(samples).subspan(at, n), std::span(bits).subspan(at, n));
    }
}

size_t Differences(std::span<const uint8_t> a, std::span<const uint8_t> b)
{
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ += a[i] != b[i];
    return differ;
}

struct StreamCase {
    const char* name;
    ExperimentPoint point;
};

// Rates near 1e-2, where the survivors take longest to merge, on every
// kind of channel.
const StreamCase kStreamCases[] = {
    {"Pr4Ideal", Point(PartialResponseTarget::Pr4, 8.5)},
    {"E2pr4Ideal", Point(PartialResponseTarget::E2pr4, 10)},
    {"Epr4LorentzianJitter", Point(PartialResponseTarget::Epr4, 11, 3.0, 3)},
    {"E2pr4IdealBathtub", Point(PartialResponseTarget::E2pr4, 12, 0, 0, 2)},
};

class EndlessStream : public testing::TestWithParam<StreamCase> {};

// Blocks 0 .. 4, simulated last first by one simulator, against one
// detector fed the whole stream from position 0.
TEST_P(EndlessStream, BlocksDecideAsOneDetectorOverTheWholeStream)
{
    constexpr uint64_t kBlocks = 5;
    const std::shared_ptr<const ChannelPlan> plan = MakeChannelPlan(GetParam().point);
    ChannelSampler sampler(plan);
    ViterbiDetector one{Trellis(plan->nrzTarget)};
    std::vector<float> samples;
    std::vector<uint8_t> sent;
    Walk(sampler, 0, kBlocks * kBlockBits + size_t(one.Delay()), samples, sent);
    std::vector<uint8_t> decided(samples.size());
    decided.resize(one.Detect(samples, decided));
    ASSERT_EQ(decided.size(), kBlocks * kBlockBits);

    ChannelBlockSimulator simulator(plan);
    size_t errors = 0;
    for (uint64_t block = kBlocks; block-- > 0;) {
        const error_rate::BlockResult result = simulator.Simulate(block);
        const auto own = std::span(decided).subspan(block * kBlockBits, kBlockBits);
        const auto sentHere = std::span(sent).subspan(block * kBlockBits, kBlockBits);
        EXPECT_EQ(Differences(simulator.Sent(), sentHere), 0u) << "block " << block;
        EXPECT_EQ(Differences(simulator.Decided(), own), 0u) << "block " << block;
        EXPECT_EQ(result.bits, kBlockBits);
        EXPECT_EQ(result.errors, Differences(own, sentHere));
        errors += result.errors;
    }
    // The rate the case is meant for: 3e-3 .. 3e-2.
    EXPECT_GT(errors, kBlocks * kBlockBits / 330);
    EXPECT_LT(errors, kBlocks * kBlockBits / 33);
}

std::string CaseName(const testing::TestParamInfo<StreamCase>& test)
{
    return test.param.name;
}

INSTANTIATE_TEST_SUITE_P(Channels, EndlessStream, testing::ValuesIn(kStreamCases), CaseName);

// The first block and one after it (with its warm-up) against the plain
// detector on the same samples, each target.
TEST(ChannelBlockSimulator, DecidesAsAPlainFullTracebackDetector)
{
    const struct {
        PartialResponseTarget target;
        double snrDb;
    } cases[] = {{PartialResponseTarget::Pr4, 8.5}, {PartialResponseTarget::Epr4, 9.5},
        {PartialResponseTarget::E2pr4, 10}};
    for (const auto& c : cases) {
        const std::shared_ptr<const ChannelPlan> plan = MakeChannelPlan(Point(c.target, c.snrDb));
        ChannelSampler sampler(plan);
        ChannelBlockSimulator simulator(plan);
        for (const uint64_t block : {uint64_t{0}, uint64_t{3}}) {
            const size_t warmUp = block == 0 ? 0 : size_t{kWarmUpBits};
            const int64_t first = int64_t(block * kBlockBits) - int64_t(warmUp);
            const size_t delay = size_t(ViterbiDetector(Trellis(plan->nrzTarget)).Delay());
            std::vector<float> samples;
            std::vector<uint8_t> sent;
            Walk(sampler, first, warmUp + kBlockBits + delay, samples, sent);
            const std::vector<uint8_t> plain = PlainViterbi(plan->nrzTarget, samples);
            const error_rate::BlockResult result = simulator.Simulate(block);
            const auto own = std::span(plain).subspan(warmUp, kBlockBits);
            EXPECT_EQ(Differences(simulator.Decided(), own), 0u)
                << Target(c.target).caption << " block " << block;
            EXPECT_EQ(result.errors, Differences(own, std::span(sent).subspan(warmUp, kBlockBits)));
            EXPECT_GT(result.errors, kBlockBits / 1000);
        }
    }
}

TEST(ChannelBlockSimulator, PointIsTheSameForAnyNumberOfThreads)
{
    const ExperimentPoint points[] = {
        Point(PartialResponseTarget::E2pr4, 11), Point(PartialResponseTarget::Pr4, 15, 2.5, 2, -1)};
    for (const ExperimentPoint& point : points) {
        const error_rate::SimulatorFactory factory = MakeSimulatorFactory(point);
        const error_rate::StopRule rule{1500, 40 * kBlockBits};
        std::vector<error_rate::PointResult> results;
        for (const unsigned threads : {1u, 3u, 8u}) {
            error_rate::RunOptions options;
            options.threads = threads;
            results.push_back(error_rate::MeasurePoint(factory, rule, options));
        }
        ASSERT_TRUE(results[0].finished);
        EXPECT_GT(results[0].blocks, 2u);  // the errors, not one block, stopped it
        for (const error_rate::PointResult& r : results) {
            EXPECT_EQ(r.blocks, results[0].blocks);
            EXPECT_EQ(r.bits, results[0].bits);
            EXPECT_EQ(r.errors, results[0].errors);
            EXPECT_EQ(r.finished, results[0].finished);
        }
    }
}

// Without noise the samples at the instants are the target's own values
// (ideal) or within the equaliser's small residual of them (at every
// density offered, 21 taps): no bit is lost, jitter or not in the design.
TEST(ChannelBlockSimulator, NoiselessChannelLosesNoBitAtTheInstants)
{
    for (const TargetInfo& target : Targets())
        for (const double density : {0.0, 1.0, 2.5, 4.0}) {
            ChannelBlockSimulator simulator(
                MakeChannelPlan(Point(target.target, kNoiseless, density)));
            for (const uint64_t block : {uint64_t{0}, uint64_t{1}})
                EXPECT_EQ(simulator.Simulate(block).errors, 0u)
                    << target.caption << " density " << density << " block " << block;
        }
}

TEST(ChannelBlockSimulator, SimulatingABlockAllocatesNothing)
{
    const ExperimentPoint points[] = {Point(PartialResponseTarget::Pr4, 10, 0, 5, 2),
        Point(PartialResponseTarget::E2pr4, 20, 4.0, 5, -1)};
    for (const ExperimentPoint& point : points) {
        ChannelBlockSimulator simulator(MakeChannelPlan(point));
        allocation_counter::Start();
        uint64_t errors = 0;
        for (const uint64_t block : {uint64_t{0}, uint64_t{9}, uint64_t{2}})
            errors += simulator.Simulate(block).errors;
        allocation_counter::Stop();
        EXPECT_EQ(allocation_counter::Allocations(), 0);
        EXPECT_GT(errors, 0u);
    }
}

}  // namespace
