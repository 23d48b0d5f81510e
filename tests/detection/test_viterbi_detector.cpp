// The Viterbi detector against a plain one written here (every decision
// kept, one traceback from the end), on every kernel path this processor
// has: noisy streams fed in chunks of any size, noiseless streams, error
// events at the minimum distance, the chosen traceback against one twice
// as long, an endless stream's metrics, and the memory it never asks for.
#include "detection/branch_metric.h"
#include "detection/trellis.h"
#include "detection/viterbi_detector.h"

#include "tests/detection/target_stream.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <vector>

namespace {

std::vector<AcsPath> PathsHere()
{
    std::vector<AcsPath> paths;
    for (AcsPath path : kAcsPaths)
        if (AcsPathRunsHere(path))
            paths.push_back(path);
    return paths;
}

// Maximum likelihood by the book: metrics that never lose anything, every
// step's choices kept, one traceback from the best state at the end. A
// state holds the last m bits, the newest in bit 0; of two equal paths the
// one whose bit m steps back is -1 survives; of equal states the first.
std::vector<uint8_t> PlainViterbi(const std::vector<double>& g, const std::vector<float>& samples)
{
    const int m = int(g.size()) - 1, states = 1 << m;
    const auto nrz = [](int bit) { return bit ? 1.0 : -1.0; };
    const auto value = [&](int state, int oldest) {
        double sum = 0;
        for (int i = 0; i < m; ++i)
            sum += g[std::size_t(i)] * nrz((state >> i) & 1);
        sum += g[std::size_t(m)] * nrz(oldest);
        return static_cast<float>(sum) * kSampleScale;
    };
    std::vector<int64_t> metric(std::size_t(states), 0), next(metric);
    std::vector<std::vector<uint8_t>> oldest(samples.size(), std::vector<uint8_t>(metric.size()));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const float y = samples[n] * kSampleScale;
        for (int s = 0; s < states; ++s) {
            int64_t best = std::numeric_limits<int64_t>::max();
            for (int d = 0; d < 2; ++d) {
                const int from = (s >> 1) | (d << (m - 1));
                const int64_t candidate = metric[std::size_t(from)] + BranchMetric(y, value(s, d));
                if (candidate < best) {
                    best = candidate;
                    oldest[n][std::size_t(s)] = uint8_t(d);
                }
            }
            next[std::size_t(s)] = best;
        }
        metric = next;
    }
    int state = int(std::min_element(metric.begin(), metric.end()) - metric.begin());
    std::vector<uint8_t> bits(samples.size());
    for (std::size_t n = samples.size(); n-- > 0;) {
        bits[n] = uint8_t(state & 1);
        state = (state >> 1) | (oldest[n][std::size_t(state)] << (m - 1));
    }
    return bits;
}

// The detector's bits for the whole stream, fed in chunks of random sizes
// (all at once without a generator), checking the delay after each.
std::vector<uint8_t> Decide(
    ViterbiDetector& detector, const std::vector<float>& samples, std::mt19937* chunks = nullptr)
{
    std::vector<uint8_t> decided, buffer(samples.size() + std::size_t(detector.Delay()));
    for (std::size_t taken = 0; taken < samples.size();) {
        const std::size_t left = samples.size() - taken;
        const std::size_t run = chunks ? std::min(left, 1 + (*chunks)() % 3000) : left;
        const std::size_t written = detector.Detect(std::span(samples).subspan(taken, run), buffer);
        taken += run;
        decided.insert(decided.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(written));
        const std::size_t delay = std::size_t(detector.Delay());
        EXPECT_EQ(decided.size(), taken > delay ? taken - delay : 0) << "after " << taken;
    }
    const std::size_t rest = detector.Flush(buffer);
    decided.insert(decided.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(rest));
    return decided;
}

std::size_t Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::size_t differences = 0;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k)
        differences += a[k] != b[k];
    return differences;
}

// At 1e-2 or so, where survivors part most.
constexpr double kLowSnrDb[] = {8, 9, 10};

TEST(ViterbiDetector, DecidesAsThePlainViterbiOnNoisyStreamsCutAnywhere)
{
    for (std::size_t t = 0; t < kTestTargets.size(); ++t) {
        const TestTarget& target = kTestTargets[t];
        const TargetStream stream
            = RandomStream(target.g, 40000, NoiseSigma(target, kLowSnrDb[t]), 100 + uint32_t(t));
        const std::vector<uint8_t> plain = PlainViterbi(target.g, stream.samples);
        // Noisy enough that the detector has decisions to get wrong: at
        // least 1e-3 (its rate here is near 1e-2).
        ASSERT_GT(Differences(plain, stream.bits), stream.bits.size() / 1000) << target.name;
        for (AcsPath path : PathsHere()) {
            SCOPED_TRACE(testing::Message() << target.name << " " << AcsPathName(path));
            ViterbiDetector detector(Trellis(target.g), {.path = path});
            std::mt19937 chunks(5);
            EXPECT_EQ(Decide(detector, stream.samples, &chunks), plain);
        }
    }
}

TEST(ViterbiDetector, DecodesNoiselessSamplesExactly)
{
    std::mt19937 random(8);
    for (const TestTarget& target : kTestTargets) {
        // Random bits, with runs of one bit and of alternating bits longer
        // than the delay, where pairs of paths give the same samples for
        // as long as the run lasts.
        std::vector<uint8_t> bits = RandomBits(4000, random);
        std::fill(bits.begin() + 1000, bits.begin() + 1800, 1);
        for (std::size_t k = 2500; k < 3300; ++k)
            bits[k] = uint8_t(k & 1);
        const TargetStream stream
            = MakeStream(target.g, RandomBits(target.g.size() - 1, random), bits, 0.0, 0);
        for (AcsPath path : PathsHere()) {
            ViterbiDetector detector(Trellis(target.g), {.path = path});
            EXPECT_EQ(Decide(detector, stream.samples), bits)
                << target.name << " " << AcsPathName(path);
        }
    }
}

// Samples a fraction of the way from the sent bits' to those of the bits
// with the target's smallest error event made, every 64 bits: short of half
// way every event is undone, past it every one is made, the closest pair of
// paths decided by the distance alone.
TEST(ViterbiDetector, DecidesEventsAtTheMinimumDistanceByTheNearerHalf)
{
    // The events: the bits that flip (PR4 and EPR4 a single bit, E2PR4 the
    // tribit + - +).
    const std::vector<std::vector<uint8_t>> events = {{1}, {1}, {1, 0, 1}};
    std::mt19937 random(9);
    for (std::size_t t = 0; t < kTestTargets.size(); ++t) {
        const TestTarget& target = kTestTargets[t];
        const std::vector<uint8_t> history = RandomBits(target.g.size() - 1, random);
        std::vector<uint8_t> sent = RandomBits(6400, random), made = sent;
        for (std::size_t at = 64; at + 64 < sent.size(); at += 64)
            for (std::size_t k = 0; k < events[t].size(); ++k) {
                sent[at + k] = events[t][k];
                made[at + k] = uint8_t(1 - events[t][k]);
            }
        const std::vector<double> from = CleanSamples(target.g, history, sent);
        const std::vector<double> to = CleanSamples(target.g, history, made);
        double distance2 = 0;
        for (std::size_t n = 0; n < 64 + target.g.size() + events[t].size(); ++n)
            distance2 += (to[n] - from[n]) * (to[n] - from[n]);
        ASSERT_EQ(distance2, target.minDistance2) << target.name;

        for (const double fraction : {0.45, 0.55}) {
            std::vector<float> samples(from.size());
            for (std::size_t n = 0; n < samples.size(); ++n)
                samples[n] = static_cast<float>(from[n] + fraction * (to[n] - from[n]));
            for (AcsPath path : PathsHere()) {
                ViterbiDetector detector(Trellis(target.g), {.path = path});
                EXPECT_EQ(Decide(detector, samples), fraction < 0.5 ? sent : made)
                    << target.name << " " << AcsPathName(path) << " at " << fraction;
            }
        }
    }
}

// kTracebackLength against twice it, on many bits at about 1e-2; and a
// traceback far too short does change decisions there, so the comparison
// sees a short one.
TEST(ViterbiDetector, TwiceTheTracebackChangesNoDecision)
{
    constexpr int kLength = ViterbiDetector::kTracebackLength;
    for (std::size_t t = 0; t < kTestTargets.size(); ++t) {
        const TestTarget& target = kTestTargets[t];
        const TargetStream stream
            = RandomStream(target.g, 200000, NoiseSigma(target, kLowSnrDb[t]), 200 + uint32_t(t));
        const Trellis trellis(target.g);
        ViterbiDetector chosen(trellis), twice(trellis, {.tracebackLength = 2 * kLength}),
            short_(trellis, {.tracebackLength = 8});
        const std::vector<uint8_t> decided = Decide(chosen, stream.samples);
        EXPECT_EQ(Differences(decided, Decide(twice, stream.samples)), 0u) << target.name;
        EXPECT_GT(Differences(decided, Decide(short_, stream.samples)), 0u) << target.name;
    }
}

// Far below any rate of interest the metrics grow by some 50,000 a step;
// int32 would overflow within 50,000 steps if the detector did not take
// the best metric off again and again.
TEST(ViterbiDetector, MetricsStayInRangeOverAnEndlessStream)
{
    const TestTarget& target = kTestTargets[2];
    const TargetStream stream = RandomStream(target.g, 300000, 3.0, 300);
    ViterbiDetector detector(
        Trellis(target.g), {.tracebackLength = ViterbiDetector::kMaxTracebackLength});
    EXPECT_EQ(Decide(detector, stream.samples), PlainViterbi(target.g, stream.samples));
}

TEST(ViterbiDetector, CopyTakenMidStreamDecidesTheRestAlike)
{
    const TestTarget& target = kTestTargets[2];
    const TargetStream stream = RandomStream(target.g, 4000, NoiseSigma(target, 9), 450);
    const auto samples = std::span(stream.samples);
    ViterbiDetector original{Trellis(target.g)};
    std::vector<uint8_t> head(samples.size());
    original.Detect(samples.first(1500), head);
    ViterbiDetector copy = original;
    const auto rest = [&](ViterbiDetector& detector) {
        std::vector<uint8_t> bits(samples.size() + std::size_t(detector.Delay()));
        std::size_t written = detector.Detect(samples.subspan(1500), bits);
        written += detector.Flush(std::span(bits).subspan(written));
        bits.resize(written);
        return bits;
    };
    const std::vector<uint8_t> expected = rest(original);
    EXPECT_EQ(rest(copy), expected);
}

TEST(ViterbiDetector, FlushAndResetStartNewStreams)
{
    const TestTarget& target = kTestTargets[1];
    const TargetStream first = RandomStream(target.g, 5000, NoiseSigma(target, 9), 400);
    const TargetStream second = RandomStream(target.g, 5000, NoiseSigma(target, 9), 401);
    const Trellis trellis(target.g);
    ViterbiDetector fresh(trellis);
    const std::vector<uint8_t> expected = Decide(fresh, second.samples);

    ViterbiDetector flushed(trellis);
    Decide(flushed, first.samples);
    EXPECT_EQ(Decide(flushed, second.samples), expected);

    ViterbiDetector reset(trellis);
    std::vector<uint8_t> buffer(first.samples.size());
    reset.Detect(first.samples, buffer);
    reset.Reset();
    EXPECT_EQ(Decide(reset, second.samples), expected);

    std::vector<uint8_t> none(1);
    EXPECT_EQ(reset.Flush(none), 0u);
}

TEST(ViterbiDetector, NeverAllocatesOnceMade)
{
    const TestTarget& target = kTestTargets[2];
    const TargetStream stream = RandomStream(target.g, 20000, NoiseSigma(target, 10), 500);
    ViterbiDetector detector{Trellis(target.g)};
    std::vector<uint8_t> bits(stream.samples.size() + std::size_t(detector.Delay()));
    std::size_t written = 0;
    allocation_counter::Start();
    for (std::size_t at = 0; at < stream.samples.size(); at += 1000)
        written += detector.Detect(
            std::span(stream.samples).subspan(at, 1000), std::span(bits).subspan(written));
    written += detector.Flush(std::span(bits).subspan(written));
    allocation_counter::Stop();
    EXPECT_EQ(allocation_counter::Allocations(), 0);
    EXPECT_EQ(written, stream.samples.size());
}

}  // namespace
