// Speed of a Run's waveform on the Lorentzian channel (the transitions'
// uncut read-back over the equaliser's whole span, the equaliser over the
// 8000 samples, rounded into Waveform) against the ideal channel's Run
// (SynthesizeWaveform), both timed in the same loop; the argument is the
// number of taps, the default and the most.
//
// Counters: x_ideal, the Lorentzian waveform's time over the ideal one's
// (at most 30); table_us and design_us, the one-off work when the channel
// is chosen: the pulse table and the equaliser's design.
#include "main_window/simulation/channel_model.h"
#include "signal_models/equaliser.h"
#include "signal_models/lorentzian_channel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct LorentzianRun {
    LorentzianPulseTable table;
    EqualiserDesign design;
    ChannelTransition transitions[kBitCells];
    double readBack[kReadBackLength];
    double equalised[kWaveformLength];

    void Make()
    {
        int count = 0;
        WalkTransitions([this, &count](int start, float amplitude) {
            transitions[count++] = {start / kSamplesPerBit, amplitude > 0 ? 1 : -1, 0.0};
        });
        const int margin = design.ReadBackMargin();
        const std::span<double> span(readBack, kWaveformLength + 2 * static_cast<size_t>(margin));
        LorentzianReadBack(table, {transitions, static_cast<size_t>(count)}, -margin, span);
        Equalise(design, span, equalised);
        std::transform(std::begin(equalised), std::end(equalised), Waveform,
            [](double v) { return static_cast<float>(v); });
    }
};

void BM_LorentzianWaveform(benchmark::State& state)
{
    static LorentzianRun run;
    const auto target = PartialResponseTarget::E2pr4;
    const double density = 3.0;
    ComputePulseResponse(target);
    const auto chosen = Clock::now();
    run.table.Fill(density, TransitionCentre(Target(target).transition));
    const double tableUs = MicrosecondsSince(chosen);
    const auto designed = Clock::now();
    run.design = DesignEqualiser(
        Target(target).transition, density, static_cast<int>(state.range(0)), 0.0);
    const double designUs = MicrosecondsSince(designed);

    double idealUs = 0, lorentzianUs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SynthesizeWaveform();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        run.Make();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        idealUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        const double us = std::chrono::duration<double, std::micro>(t2 - t1).count();
        lorentzianUs += us;
        state.SetIterationTime(us * 1e-6);
    }
    state.counters["x_ideal"] = lorentzianUs / idealUs;
    state.counters["table_us"] = tableUs;
    state.counters["design_us"] = designUs;
}
BENCHMARK(BM_LorentzianWaveform)
    ->Arg(kDefaultEqualiserTaps)
    ->Arg(kMaxEqualiserTaps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
