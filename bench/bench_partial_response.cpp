// Cost of the partial-response tools against the program's own work, each
// pair measured in turn in the same run so that both see the same machine.
//
// BM_DensityVsPersistenceFrame: the density view's frame (layer 0 drawn and
// faded as ever, the traces counted into layer 1 with the halving check and
// the overlay put back on, layer 1 shown through the colour map) against
// the persistence frame (StepEyeFrame, layer 0 shown), headless as in
// bench_frame.cpp, in blocks of frames taken alternately.
//   persistence_us, density_us   one frame
//   density_vs_persistence       density_us over persistence_us (goal: <= 1.5)
//
// BM_RunWithJitterVsWithout: a new waveform as "&Run" makes it (TInstrument),
// at 5 % jitter against none.
//   plain_us, jitter_us, jitter_vs_plain
#include "instrument/density_view.h"
#include "instrument/instrument.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gdi.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLayerWidth = 504;
constexpr int kBlock = 20;  // frames of one kind in a row

double Microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Layer {
    TBitmap bitmap;
    std::array<uint8_t*, kPictureHeight> rows{};

    explicit Layer(const LOGPALETTE& record)
    {
        bitmap.SetPixelFormat(pf8bit);
        bitmap.SetWidth(kLayerWidth);
        bitmap.SetHeight(kPictureHeight);
        bitmap.SetPalette(CreatePalette(&record));
        for (uint32_t y = 0; y < kPictureHeight; ++y)
            rows[y] = bitmap.ScanLine(int(kPictureHeight - 1 - y));
    }
};

LOGPALETTE EyePalette()
{
    LOGPALETTE record{0x300, 256, {}};
    for (uint32_t i = 0; i < kRampLength; ++i)
        record.palPalEntry[kRampFirstIndex + i] = {0, uint8_t(8 * i), uint8_t(8 * i), 0};
    record.palPalEntry[kMarkerIndex] = {0, 128, 0, 0};
    record.palPalEntry[kFrameIndex] = {0, 255, 0, 0};
    return record;
}

LOGPALETTE ColourMap()
{
    LOGPALETTE record{0x300, 256, {}};
    for (uint32_t i = 0; i < 256; ++i)
        record.palPalEntry[i] = DensityColour(i);
    return record;
}

void BM_DensityVsPersistenceFrame(benchmark::State& state)
{
    ComputePulseResponse();
    SynthesizeWaveform();
    Layer layer(EyePalette()), counts(ColourMap());
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    TCanvas canvas(&picture);
    auto density = std::make_unique<DensityCounts>();
    const auto markers = Target(PartialResponseTarget::E2pr4).markerRows;
    density->Reset(counts.rows.data(), markers);
    Clock::duration persistence{}, densityTime{};
    int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            StepEyeFrame(layer.rows.data(), [&] { canvas.Draw(0, 0, &layer.bitmap); });
        const auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            DrawDensityFrame(layer.rows.data(), counts.rows.data(), *density, markers);
            canvas.Draw(0, 0, &counts.bitmap);
            FadeEyeLayer(layer.rows.data());
        }
        const auto t2 = Clock::now();
        persistence += t1 - t0;
        densityTime += t2 - t1;
        frames += kBlock;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double p = Microseconds(persistence) / double(frames);
    const double d = Microseconds(densityTime) / double(frames);
    state.counters["persistence_us"] = p;
    state.counters["density_us"] = d;
    state.counters["density_vs_persistence"] = d / p;
    state.counters["halvings"] = density->Halvings();
}
BENCHMARK(BM_DensityVsPersistenceFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RunWithJitterVsWithout(benchmark::State& state)
{
    ComputePulseResponse();
    auto plain = std::make_unique<TInstrument>();
    auto jittered = std::make_unique<TInstrument>();
    jittered->jitter.percent = 5;
    Clock::duration plainTime{}, jitterTime{};
    int64_t runs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        plain->NewWaveform();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        jittered->NewWaveform();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        plainTime += t1 - t0;
        jitterTime += t2 - t1;
        ++runs;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double p = Microseconds(plainTime) / double(runs);
    const double j = Microseconds(jitterTime) / double(runs);
    state.counters["plain_us"] = p;
    state.counters["jitter_us"] = j;
    state.counters["jitter_vs_plain"] = j / p;
}
BENCHMARK(BM_RunWithJitterVsWithout)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
