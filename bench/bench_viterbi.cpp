// Speed of the Viterbi detector against a plain scalar add-compare-select
// of the same trellis, in the same run.
//
// All take the same 65,536 noisy samples of random bits (the target's values
// plus Gaussian noise, at bit-error rates of 1e-3 to 1e-2), in turns of
// batches of their own, each warmed up first (as warm_batches.h does for
// two). The detector's time is all of its work: the add-compare-select on
// its kernel, the traceback, the metrics' upkeep and the bits written out.
// The references are plain C++ over float metrics: loops over the states,
// the two candidates of each state added and compared, the winner kept
// with its decision bit, the metrics brought back to the best one after
// every step; no traceback at all, which flatters them. The textbook loop
// chooses with an if, which the compiler keeps as a branch, mispredicted
// on uncertain decisions; the branchless loop chooses with a select.
//
// BM_ViterbiVsPlainAcs/<target>/<path>:
//   detector_Mbit/s     bits a second, one core, in millions
//   textbook_Mbit/s     the textbook loop's
//   branchless_Mbit/s   the branchless loop's
//   vs_textbook, vs_branchless
//                       the detector's speed over theirs (goal for E2PR4
//                       on the fastest path: >= 10)
#include "detection/acs_kernels.h"
#include "detection/trellis.h"
#include "detection/viterbi_detector.h"

#include "bench/plain_acs.h"
#include "bench/warm_batches.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSamples = 65536;
constexpr int kBatch = 4;

struct Target {
    std::vector<double> g;
    double power;  // mean square of the noiseless samples
    double snrDb;
};

const Target kTargets[] = {
    {{0.5, 0.0, -0.5}, 0.5, 9},
    {{0.5, 0.5, -0.5, -0.5}, 1.0, 10},
    {{0.5, 1.0, 0.0, -1.0, -0.5}, 2.5, 11},
};

std::vector<float> NoisySamples(const Trellis& trellis, const Target& target)
{
    std::mt19937 random(5);
    std::normal_distribution<double> noise(
        0.0, std::sqrt(target.power / std::pow(10.0, target.snrDb / 10)));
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

// For every iteration, each routine once untimed, then `kBatch` times
// timed, in turn; the iteration's time is the first routine's batch.
template <class... Routines>
std::array<double, sizeof...(Routines)> RunInTurns(benchmark::State& state, Routines... routines)
{
    using Clock = std::chrono::steady_clock;
    const auto timed = [](auto& run) {
        run();
        benchmark::ClobberMemory();
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            run();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    std::array<double, sizeof...(Routines)> sums{};
    for (auto _ : state) {
        const std::array<double, sizeof...(Routines)> times{timed(routines)...};
        for (std::size_t i = 0; i < sums.size(); ++i)
            sums[i] += times[i];
        state.SetIterationTime(times[0] * 1e-9);
    }
    return sums;
}

void BM_ViterbiVsPlainAcs(benchmark::State& state)
{
    const Target& target = kTargets[state.range(0)];
    const auto path = AcsPath(state.range(1));
    state.SetLabel(AcsPathName(path));
    if (!AcsPathRunsHere(path)) {
        state.SkipWithError("the path does not run here");
        return;
    }
    const Trellis trellis(target.g);
    const std::vector<float> samples = NoisySamples(trellis, target);
    ViterbiDetector detector(trellis, {.path = path});
    std::vector<uint8_t> bits(kSamples);
    PlainAcs textbook(trellis, kSamples);
    BranchlessAcs branchless(trellis, kSamples);

    const auto [detectorNs, textbookNs, branchlessNs] = RunInTurns(
        state,
        [&] {
            benchmark::DoNotOptimize(detector.Detect(samples, bits));
            benchmark::DoNotOptimize(bits.data());
        },
        [&] { textbook.Run(samples); }, [&] { branchless.Run(samples); });
    const double bitsRun = double(state.iterations()) * kBatch * kSamples;
    state.counters["detector_Mbit/s"] = bitsRun / detectorNs * 1e3;
    state.counters["textbook_Mbit/s"] = bitsRun / textbookNs * 1e3;
    state.counters["branchless_Mbit/s"] = bitsRun / branchlessNs * 1e3;
    state.counters["vs_textbook"] = textbookNs / detectorNs;
    state.counters["vs_branchless"] = branchlessNs / detectorNs;
}

BENCHMARK(BM_ViterbiVsPlainAcs)
    ->ArgsProduct(
        {{0, 1, 2}, {int(AcsPath::kPortable), int(AcsPath::kAvx2), int(AcsPath::kAvx512)}})
    ->ArgNames({"target", "path"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
