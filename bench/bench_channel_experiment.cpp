// Speed of the error-rate experiment on a channel, each against a reference
// measured in the same run.
//
// BM_ExperimentVsPlainAcs/<channel>/<target>: one block of 65,536 bits on
// one thread, all of it (the bits, the channel, the noise, the equaliser,
// the detector over the block with its warm-up and delay, the count),
// against the textbook scalar add-compare-select of the E2PR4 trellis alone
// (plain_acs.h) over as many samples, in turns of batches of their own
// (warm_batches.h). Channel 0 is the ideal target at 12 dB, 1 the
// Lorentzian read-back at D = 3 through 21 taps at 16 dB (rates near 1e-3
// to 1e-5; the time hardly depends on them).
//   experiment_Mbit/s   bits a second, one core, in millions
//   plain_Mbit/s        the reference's
//   vs_plain            the two's ratio (goal: >= 4)
//
// BM_ChannelExperimentScaling/<channel>/N: E2PR4 points of 48 blocks on one
// thread and of 48 N blocks on N threads (MeasurePoint), in turn.
//   one_thread_mbits, n_threads_mbits   Mbit/s
//   efficiency   the N threads' rate over N times the one thread's (goal: >= 0.75)
#include "channel_experiment/channel_block_simulator.h"
#include "error_rate/experiment.h"

#include "bench/plain_acs.h"
#include "bench/warm_batches.h"

#include "bench/thread_scaling.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using error_rate::kBlockBits;
using Clock = std::chrono::steady_clock;

ExperimentPoint PointOf(int channel, PartialResponseTarget target)
{
    ExperimentPoint point;
    point.channel.target = target;
    point.snrDb = 12;
    if (channel == 1) {
        point.channel.lorentzian = LorentzianSettings{3.0, kDefaultEqualiserTaps};
        point.snrDb = 16;
    }
    return point;
}

// E2PR4 samples for the reference, whose time does not depend on them.
std::vector<float> ReferenceSamples()
{
    std::mt19937 random(5);
    std::normal_distribution<float> sample(0.0f, 1.5f);
    std::vector<float> samples(kBlockBits);
    for (float& y : samples)
        y = sample(random);
    return samples;
}

void BM_ExperimentVsPlainAcs(benchmark::State& state)
{
    const auto target = PartialResponseTarget(state.range(1));
    ChannelBlockSimulator simulator(MakeChannelPlan(PointOf(int(state.range(0)), target)));
    const Trellis e2pr4(Target(PartialResponseTarget::E2pr4).nrz);
    PlainAcs plain(e2pr4, kBlockBits);
    const std::vector<float> samples = ReferenceSamples();
    uint64_t block = 1;
    constexpr int kBatch = 2;
    const BatchTimes sums = RunWarmBatches(
        state, kBatch, [&] { benchmark::DoNotOptimize(simulator.Simulate(block++).errors); },
        [&] { plain.Run(samples); });
    const double bits = double(state.iterations()) * kBatch * double(kBlockBits);
    state.counters["experiment_Mbit/s"] = bits / sums.routineNs * 1e3;
    state.counters["plain_Mbit/s"] = bits / sums.referenceNs * 1e3;
    state.counters["vs_plain"] = sums.referenceNs / sums.routineNs;
    state.SetLabel(std::string(state.range(0) == 0 ? "ideal " : "lorentzian ")
        + std::string(Target(target).name));
}
BENCHMARK(BM_ExperimentVsPlainAcs)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"channel", "target"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double PointSeconds(const error_rate::SimulatorFactory& factory, unsigned threads, uint64_t blocks)
{
    error_rate::RunOptions options;
    options.threads = threads;
    const auto t0 = Clock::now();
    const error_rate::PointResult result = error_rate::MeasurePoint(
        factory, error_rate::StopRule{~uint64_t{0}, blocks * kBlockBits}, options);
    benchmark::DoNotOptimize(result.errors);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ChannelExperimentScaling(benchmark::State& state)
{
    constexpr uint64_t kBlocksPerThread = 48;
    const error_rate::SimulatorFactory factory
        = MakeSimulatorFactory(PointOf(int(state.range(0)), PartialResponseTarget::E2pr4));
    const auto threads = static_cast<unsigned>(state.range(1));
    MeasureThreadScaling(state, threads, kBlocksPerThread,
        [&factory](unsigned n, uint64_t blocks) { return PointSeconds(factory, n, blocks); });
}
BENCHMARK(BM_ChannelExperimentScaling)
    ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(1, int(error_rate::ProcessorCount()), 1)})
    ->ArgNames({"channel", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
