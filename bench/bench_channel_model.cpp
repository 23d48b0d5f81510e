// Speed of one waveform synthesis, against a memcpy of the same 32 KB table
// timed in the same loop.
//
// Counters: MAC/ns, multiply-adds (200 per transition) per nanosecond of
// synthesis; x_memcpy, synthesis time over the time to copy Waveform once.
#include "main_window/simulation/channel_model.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

// Transitions a synthesis starting from `state` makes: one per even draw.
int TransitionsFrom(uint32_t state)
{
    int n = 0;
    for (int cell = 0; cell < kBitCells; ++cell) {
        state = state * 22695477u + 1u;
        n += ((state >> 16) & 1) == 0;
    }
    return n;
}

void BM_SynthesizeWaveform(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    static float copy[kWaveformLength];
    ComputePulseResponse();
    double synthNs = 0, copyNs = 0, macs = 0;
    for (auto _ : state) {
        const uint32_t before = RandomState;
        const auto t0 = Clock::now();
        SynthesizeWaveform();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memcpy(copy, Waveform, sizeof Waveform);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
        synthNs += ns;
        copyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        macs += double{kPulseLength} * TransitionsFrom(before);
        state.SetIterationTime(ns * 1e-9);
    }
    benchmark::DoNotOptimize(copy);
    state.counters["MAC/ns"] = macs / synthNs;
    state.counters["x_memcpy"] = synthNs / copyNs;
}
BENCHMARK(BM_SynthesizeWaveform)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
