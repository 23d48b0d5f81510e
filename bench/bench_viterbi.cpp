// Speed of the Viterbi detector against a plain scalar add-compare-select
// of the same trellis, in the same run.
//
// Both take the same 65,536 noisy samples of random bits (the target's
// values plus Gaussian noise at a bit-error rate near 1e-3, though neither
// loop's time depends on the data) in turns of batches of their own
// (warm_batches.h). The detector's time is all of its work: the
// add-compare-select on its kernel, the traceback, the metrics' upkeep and
// the bits written out. The reference is what a textbook writes: float
// metrics, loops over the states, the two candidates of each state added,
// compared and the winner kept with its decision bit, the metrics brought
// back to the best one after every step; no traceback at all, which
// flatters it.
//
// BM_ViterbiVsPlainAcs/<target>/<path>:
//   detector_Mbit/s   bits a second, one core, in millions
//   plain_Mbit/s      the reference's
//   vs_plain          the two's ratio (goal for E2PR4 on the fastest path: >= 10)
#include "detection/acs_kernels.h"
#include "detection/trellis.h"
#include "detection/viterbi_detector.h"

#include "bench/plain_acs.h"
#include "bench/warm_batches.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kSamples = 65536;
constexpr int kBatch = 4;

constexpr double kPr4[] = {0.5, 0.0, -0.5};
constexpr double kEpr4[] = {0.5, 0.5, -0.5, -0.5};
constexpr double kE2pr4[] = {0.5, 1.0, 0.0, -1.0, -0.5};
const std::span<const double> kTargets[] = {kPr4, kEpr4, kE2pr4};
// Noise standard deviations giving rates near 1e-3.
constexpr double kSigma[] = {0.24, 0.34, 0.42};

std::vector<float> NoisySamples(const Trellis& trellis, double sigma)
{
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<float> samples(kSamples);
    int state = 0;
    for (float& y : samples) {
        const int bit = int(random() & 1);
        const int next = trellis.Successor(state, bit);
        const int oldest = state >> (trellis.Memory() - 1);
        y = static_cast<float>(trellis.Output(next, oldest) + noise(random));
        state = next;
    }
    return samples;
}

void BM_ViterbiVsPlainAcs(benchmark::State& state)
{
    const auto target = std::size_t(state.range(0));
    const auto path = AcsPath(state.range(1));
    if (!AcsPathRunsHere(path)) {
        state.SkipWithError("path does not run here");
        return;
    }
    const Trellis trellis(kTargets[target]);
    const std::vector<float> samples = NoisySamples(trellis, kSigma[target]);
    ViterbiDetector detector(trellis, {.path = path});
    std::vector<uint8_t> bits(kSamples);
    PlainAcs plain(trellis, kSamples);

    const BatchTimes sums = RunWarmBatches(
        state, kBatch,
        [&] {
            benchmark::DoNotOptimize(detector.Detect(samples, bits));
            benchmark::DoNotOptimize(bits.data());
        },
        [&] { plain.Run(samples); });
    const double bitsRun = double(state.iterations()) * kBatch * kSamples;
    state.counters["detector_Mbit/s"] = bitsRun / sums.routineNs * 1e3;
    state.counters["plain_Mbit/s"] = bitsRun / sums.referenceNs * 1e3;
    state.counters["vs_plain"] = sums.referenceNs / sums.routineNs;
    state.SetLabel(std::string(AcsPathName(path)));
}

BENCHMARK(BM_ViterbiVsPlainAcs)
    ->ArgsProduct(
        {{0, 1, 2}, {int(AcsPath::kPortable), int(AcsPath::kAvx2), int(AcsPath::kAvx512)}})
    ->ArgNames({"target", "path"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
