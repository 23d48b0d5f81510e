// The sampler's samples against the channel's definition, summed here
// transition by transition: the read-back of every transition near the
// instant (moved by its own jitter deviate), the noise of the positions'
// streams, the equaliser's taps over the read-back's instants; across a
// block end, off the instants and with jitter. The tolerance is what the
// sampler's cut (the response's and the jitter's) may leave out, plus what
// this sum leaves out beyond its own reach, plus the rounding to float.
// Also: any stretch of the stream, walked from anywhere, gives the same
// samples, and every kernel the same bits.
#include "channel_experiment/channel_sampler.h"
#include "error_rate/block_simulator.h"
#include "kernels/vector_support.h"
#include "main_window/simulation/channel_model.h"
#include "signal_models/lorentzian_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using error_rate::kBlockBits;
using error_rate::StreamId;

struct SamplerCase {
    const char* name;
    PartialResponseTarget target;
    double density;  // 0: the ideal channel
    double jitterPercent;
    int phaseTenths;
    double snrDb;
};

const SamplerCase kCases[] = {
    {"Pr4IdealOffPhaseJitter", PartialResponseTarget::Pr4, 0, 5, 3, 15},
    {"E2pr4LorentzianOffPhaseJitter", PartialResponseTarget::E2pr4, 3, 5, -2, 18},
    {"Pr4LorentzianLowDensity", PartialResponseTarget::Pr4, 1, 0, 0, 20},
    {"Epr4LorentzianHighDensity", PartialResponseTarget::Epr4, 5, 0, 5, 30},
};

ExperimentPoint PointOf(const SamplerCase& c)
{
    ExperimentPoint point;
    point.channel.target = c.target;
    if (c.density > 0)
        point.channel.lorentzian = LorentzianSettings{c.density, kDefaultEqualiserTaps};
    point.channel.jitterPercent = c.jitterPercent;
    point.phaseTenths = c.phaseTenths;
    point.snrDb = c.snrDb;
    point.seed = 11;
    return point;
}

// The stream's numbers at positions [first, end), straight from the blocks'
// streams, one position at a time.
struct StreamNumbers {
    StreamNumbers(uint64_t seed, int64_t from, int64_t end) : first(from)
    {
        for (int64_t position = from; position < end; ++position) {
            if (position < 0) {
                levels.push_back(-1);
                noise.push_back(0);
                moves.push_back(0);
                continue;
            }
            const auto p = static_cast<uint64_t>(position);
            const uint64_t block = p / kBlockBits, index = p % kBlockBits;
            error_rate::BlockStream bits(seed, block, StreamId::Bits);
            bits.Seek(index / 64);
            levels.push_back((bits.Next() >> (index % 64)) & 1 ? 1.0 : -1.0);
            noise.push_back(error_rate::NormalStream(seed, block, StreamId::Noise).At(index));
            moves.push_back(error_rate::NormalStream(seed, block, StreamId::Jitter).At(index));
        }
    }
    double Level(int64_t p) const { return levels[static_cast<size_t>(p - first)]; }
    double Noise(int64_t p) const { return noise[static_cast<size_t>(p - first)]; }
    double Move(int64_t p) const { return moves[static_cast<size_t>(p - first)]; }

    int64_t first;
    std::vector<double> levels, noise, moves;
};

// The transition response P(t), t bit periods after the transition: the
// target's T on the ideal channel, h peaking at the transition centre on
// the Lorentzian one.
double Pulse(const ExperimentChannel& channel, double t)
{
    const std::span<const double> g = Target(channel.target).transition;
    if (!channel.lorentzian)
        return TargetResponse(g, -t);
    return LorentzianPulse(t - TransitionCentre(g), channel.lorentzian->density);
}

// The direct sum over the transitions within kReach bits of each instant.
class DirectChannel {
public:
    static constexpr int kReach = 3000;

    DirectChannel(const ExperimentPoint& point, const ChannelPlan& plan, int64_t first, int64_t end)
        : FPoint(point), FPlan(plan), FNumbers(point.seed, first - kMargin, end + kMargin)
    {
    }

    // The read-back (ideal: the sample without noise) at instant m.
    double ReadBack(int64_t m) const
    {
        const double phase = FPoint.phaseTenths / 10.0;
        const double sigma = FPoint.channel.jitterPercent / 100.0;
        double sum = 0;
        for (int64_t k = m - kReach; k <= m + kReach; ++k) {
            const double level = FNumbers.Level(k);
            if (level == FNumbers.Level(k - 1))
                continue;
            const double t = static_cast<double>(m - k) + phase - sigma * FNumbers.Move(k);
            sum += level * Pulse(FPoint.channel, t);
        }
        return sum;
    }

    // y_m, or z_m through the equaliser's taps.
    double Sample(int64_t m) const
    {
        const double sigma = FPlan.noiseSigma;
        if (!FPoint.channel.lorentzian)
            return ReadBack(m) + sigma * FNumbers.Noise(m);
        const std::span<const double> w = FPlan.design->Weights();
        const int reach = FPlan.design->Reach();
        double z = 0;
        for (int j = -reach; j <= reach; ++j)
            z += w[static_cast<size_t>(j + reach)]
                * (ReadBack(m - j) + sigma * FNumbers.Noise(m - j));
        return z;
    }

    double Level(int64_t m) const { return FNumbers.Level(m); }

    // The largest move near the instants.
    double LargestMove() const
    {
        double largest = 0;
        for (const double move : FNumbers.moves)
            largest = std::max(largest, std::fabs(move));
        return FPoint.channel.jitterPercent / 100.0 * largest;
    }

    // What ReadBack leaves out, a bound: on the Lorentzian channel the
    // transitions beyond the reach alternate in sign and h falls with the
    // distance (moves of a small fraction of a bit keep their order), so
    // each side is at most its first term; the ideal transition response
    // is at most sum_j j |g_j| / (pi t^2) far out.
    double ReadBackTail() const
    {
        if (FPoint.channel.lorentzian)
            return 2 * LorentzianPulse(kReach - 2.0, FPoint.channel.lorentzian->density);
        const std::span<const double> g = Target(FPoint.channel.target).transition;
        double moment = 0;
        for (size_t j = 0; j < g.size(); ++j)
            moment += static_cast<double>(j) * std::fabs(g[j]);
        return 2 * moment / (3.141592653589793 * (kReach - 4));
    }

private:
    static constexpr int64_t kMargin = kReach + kMaxEqualiserTaps;

    ExperimentPoint FPoint;
    const ChannelPlan& FPlan;
    StreamNumbers FNumbers;
};

// The sum of |r| the sampler's cut leaves out: what CutResponse dropped of
// the examined span, and beyond it a 1 / n^2 tail from its ends.
double ResponseCut(const ExperimentPoint& point, const ChannelPlan& plan)
{
    if (!point.channel.lorentzian && point.phaseTenths == 0)
        return 0;
    std::vector<double> wide(2 * kExaminedReach + 1);
    if (point.channel.lorentzian) {
        EqualisedResponse(*plan.design, point.phaseTenths, -kExaminedReach, wide);
    } else {
        for (size_t i = 0; i < wide.size(); ++i) {
            const double t = static_cast<double>(static_cast<int>(i) - kExaminedReach)
                + point.phaseTenths / 10.0;
            wide[i] = 0.5 * (Pulse(point.channel, t) - Pulse(point.channel, t - 1));
        }
    }
    double cut = (std::fabs(wide.front()) + std::fabs(wide.back())) * kExaminedReach;
    for (size_t i = 0; i < wide.size(); ++i) {
        const int n = static_cast<int>(i) - kExaminedReach;
        if (n < plan.signalFirst || n > plan.signalLast)
            cut += std::fabs(wide[i]);
    }
    return cut;
}

// The jitter's cut at an instant: the changes of transitions beyond the
// reach, each at most the larger change of a move by +-move (at most one
// transition an offset).
double JitterCut(const ExperimentPoint& point, const ChannelPlan& plan, double move)
{
    if (!plan.jitter)
        return 0;
    double cut = 0;
    for (int n = plan.jitter->Reach() + 1; n <= DirectChannel::kReach; ++n)
        for (const int offset : {n, -n}) {
            const double t = offset + point.phaseTenths / 10.0;
            const double still = Pulse(point.channel, t);
            cut += std::max(std::fabs(Pulse(point.channel, t - move) - still),
                std::fabs(Pulse(point.channel, t + move) - still));
        }
    return cut;
}

class SamplerDefinition : public testing::TestWithParam<SamplerCase> {};

TEST_P(SamplerDefinition, SamplesAreTheChannelsSumsAcrossABlockEnd)
{
    constexpr int64_t kFirst = int64_t{kBlockBits} - 100;
    constexpr size_t kCount = 200;
    const ExperimentPoint point = PointOf(GetParam());
    const std::shared_ptr<const ChannelPlan> plan = MakeChannelPlan(point);
    const DirectChannel direct(point, *plan, kFirst, kFirst + int64_t{kCount});
    double gain = 1;  // sum |w_j|: what the equaliser makes of a read-back error at most
    if (plan->design) {
        gain = 0;
        for (const double w : plan->design->Weights())
            gain += std::fabs(w);
    }
    const double bound = ResponseCut(point, *plan)
        + gain * (direct.ReadBackTail() + JitterCut(point, *plan, direct.LargestMove()));

    ChannelSampler sampler(plan);
    std::vector<float> samples(kCount);
    std::vector<uint8_t> bits(kCount);
    sampler.Start(kFirst);
    sampler.Next(samples, bits);
    for (size_t i = 0; i < kCount; ++i) {
        const int64_t m = kFirst + static_cast<int64_t>(i);
        const double expected = direct.Sample(m);
        const double rounding = std::fabs(expected) * 0x1p-24 + 1e-12;
        EXPECT_NEAR(samples[i], expected, bound + rounding) << "instant " << m;
        EXPECT_EQ(bits[i], direct.Level(m) > 0 ? 1 : 0);
    }
}

// The same positions walked from far before them, from just before and
// from them, in chunks of other sizes, and by each kernel the processor runs.
TEST_P(SamplerDefinition, AnyWalkGivesTheSameSamples)
{
    const std::shared_ptr<const ChannelPlan> plan = MakeChannelPlan(PointOf(GetParam()));
    constexpr int64_t kFirst = 2 * int64_t{kBlockBits} - 5000;
    constexpr size_t kCount = 9000;
    auto walk = [&](CorrelatePath path, int64_t from, size_t chunk) {
        ChannelSampler sampler(plan, path);
        std::vector<float> samples(size_t(kFirst - from) + kCount);
        std::vector<uint8_t> bits(samples.size());
        sampler.Start(from);
        for (size_t at = 0; at < samples.size(); at += chunk) {
            const size_t n = std::min(chunk, samples.size() - at);
            sampler.Next(std::span(samples).subspan(at, n), std::span(bits).subspan(at, n));
        }
        return std::vector<float>(samples.end() - std::ptrdiff_t(kCount), samples.end());
    };
    const std::vector<float> reference
        = walk(CorrelatePath::kPortable, kFirst, ChannelSampler::kChunk);
    EXPECT_EQ(walk(CorrelatePath::kPortable, kFirst - 70'000, 1000), reference);
    EXPECT_EQ(walk(CorrelatePath::kPortable, kFirst - 3, 4095), reference);
    if (CorrelatePathRunsHere(CorrelatePath::kAvx2)) {
        EXPECT_EQ(walk(CorrelatePath::kAvx2, kFirst - 1, 77), reference);
    }
    if (CorrelatePathRunsHere(CorrelatePath::kAvx512)) {
        EXPECT_EQ(walk(CorrelatePath::kAvx512, kFirst, ChannelSampler::kChunk), reference);
    }
}

std::string CaseName(const testing::TestParamInfo<SamplerCase>& test)
{
    return test.param.name;
}

INSTANTIATE_TEST_SUITE_P(Channels, SamplerDefinition, testing::ValuesIn(kCases), CaseName);

}  // namespace
