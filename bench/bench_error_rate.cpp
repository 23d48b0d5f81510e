// Speed of the error-rate experiment's engine, each against a reference
// measured in the same run.
//
// BM_ZigguratVsPolar: 4096 standard normal deviates by the experiment's
// ziggurat on a Philox stream, filled (NormalStream::Fill) and one at a
// time (NormalStream::At, consecutive indexes), and by the eye's Marsaglia
// polar method on PCG32 (GaussianNoise::Next), taken in turn.
//   ziggurat_ns, single_ziggurat_ns, polar_ns   one deviate
//   polar_vs_ziggurat        polar_ns over ziggurat_ns (how many times faster)
//   polar_vs_single          polar_ns over single_ziggurat_ns
//
// BM_PhiloxKernels: 4096 words of one stream by the portable kernel and,
// where the processor has them, the AVX2 and AVX-512 kernels.
//   portable_ns, avx2_ns, avx512_ns    one 64-bit word
//   portable_vs_avx2, portable_vs_avx512
//
// BM_ExperimentScaling/N: a CPU-bound stand-in simulator (a block's bits
// and Gaussian noise drawn, ±1 levels decided by their sign) measured as a
// point of 48 blocks on one thread and of 48 N blocks on N threads, in
// turn.
//   one_thread_mbits, n_threads_mbits   Mbit/s
//   efficiency   the N threads' rate over N times the one thread's (goal: >= 0.75)
#include "error_rate/experiment.h"
#include "error_rate/gaussian.h"
#include "error_rate/random_streams.h"
#include "kernels/vector_support.h"
#include "signal_models/noise.h"

#include "bench/thread_scaling.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace error_rate;
using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::nano>(d).count();
}

constexpr size_t kDeviates = 4096;

void BM_ZigguratVsPolar(benchmark::State& state)
{
    std::vector<double> deviates(kDeviates);
    GaussianNoise polar;
    Clock::duration ziggurat{}, single{}, marsaglia{};
    uint64_t block = 0, rounds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        NormalStream(1, block++, StreamId::Noise).Fill(0, deviates);
        benchmark::DoNotOptimize(deviates.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        NormalStream singleNoise(1, block++, StreamId::Noise);
        for (size_t j = 0; j < kDeviates; ++j)
            deviates[j] = singleNoise.At(j);
        benchmark::DoNotOptimize(deviates.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        for (double& d : deviates)
            d = polar.Next();
        benchmark::DoNotOptimize(deviates.data());
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        ziggurat += t1 - t0;
        single += t2 - t1;
        marsaglia += t3 - t2;
        ++rounds;
        state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
    }
    const double deviatesDrawn = double(rounds * kDeviates);
    const double z = Nanoseconds(ziggurat) / deviatesDrawn;
    const double zs = Nanoseconds(single) / deviatesDrawn;
    const double p = Nanoseconds(marsaglia) / deviatesDrawn;
    state.counters["ziggurat_ns"] = z;
    state.counters["single_ziggurat_ns"] = zs;
    state.counters["polar_ns"] = p;
    state.counters["polar_vs_ziggurat"] = p / z;
    state.counters["polar_vs_single"] = p / zs;
}
BENCHMARK(BM_ZigguratVsPolar)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One kernel's time for kDeviates words, or nothing when the processor
// lacks it.
template <typename Kernel>
Clock::duration TimeWords(
    bool available, Kernel kernel, uint64_t key, uint64_t counter, std::vector<uint64_t>& words)
{
    if (!available)
        return {};
    const auto t0 = Clock::now();
    kernel(key, 0, counter, words);
    benchmark::DoNotOptimize(words.data());
    benchmark::ClobberMemory();
    return Clock::now() - t0;
}

void BM_PhiloxKernels(benchmark::State& state)
{
    std::vector<uint64_t> words(kDeviates);
    const uint64_t key = StreamKey(1, StreamId::Bits);
    Clock::duration portable{}, avx2{}, avx512{};
    uint64_t counter = 0, rounds = 0;
    for (auto _ : state) {
        const auto p = TimeWords(true, philox_kernels::WordsPortable, key, counter, words);
        const auto a = TimeWords(CpuHasAvx2(), philox_kernels::WordsAvx2, key, counter, words);
        const auto b = TimeWords(CpuHasAvx512(), philox_kernels::WordsAvx512, key, counter, words);
        counter += kDeviates / 2;
        portable += p;
        avx2 += a;
        avx512 += b;
        ++rounds;
        state.SetIterationTime(std::chrono::duration<double>(p + a + b).count());
    }
    const double drawn = double(rounds * kDeviates);
    const double p = Nanoseconds(portable) / drawn;
    state.counters["portable_ns"] = p;
    if (CpuHasAvx2()) {
        state.counters["avx2_ns"] = Nanoseconds(avx2) / drawn;
        state.counters["portable_vs_avx2"] = p / (Nanoseconds(avx2) / drawn);
    }
    if (CpuHasAvx512()) {
        state.counters["avx512_ns"] = Nanoseconds(avx512) / drawn;
        state.counters["portable_vs_avx512"] = p / (Nanoseconds(avx512) / drawn);
    }
}
BENCHMARK(BM_PhiloxKernels)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A block of equiprobable ±1 levels in Gaussian noise of sigma 0.5,
// decided by sign: the work of a real block without its channel.
class StandInSimulator : public BlockSimulator {
public:
    BlockResult Simulate(uint64_t block) override
    {
        BlockStream bits(7, block, StreamId::Bits);
        bits.Fill(FBits);
        NormalStream(7, block, StreamId::Noise).Fill(0, FNoise);
        uint64_t errors = 0;
        for (size_t i = 0; i < kBlockBits; ++i) {
            const bool one = (FBits[i / 64] >> (i % 64)) & 1;
            const double sample = (one ? 1.0 : -1.0) + 0.5 * FNoise[i];
            errors += (sample > 0) != one;
        }
        return {kBlockBits, errors};
    }

private:
    std::vector<uint64_t> FBits = std::vector<uint64_t>(kBlockBits / 64);
    std::vector<double> FNoise = std::vector<double>(kBlockBits);
};

double PointSeconds(unsigned threads, uint64_t blocks)
{
    RunOptions options;
    options.threads = threads;
    const auto t0 = Clock::now();
    const PointResult result = MeasurePoint([] { return std::make_unique<StandInSimulator>(); },
        StopRule{~uint64_t{0}, blocks * kBlockBits}, options);
    benchmark::DoNotOptimize(result.errors);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ExperimentScaling(benchmark::State& state)
{
    constexpr uint64_t kBlocksPerThread = 48;
    const auto threads = static_cast<unsigned>(state.range(0));
    MeasureThreadScaling(state, threads, kBlocksPerThread,
        [](unsigned n, uint64_t blocks) { return PointSeconds(n, blocks); });
}
BENCHMARK(BM_ExperimentScaling)
    ->DenseRange(1, ProcessorCount())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
