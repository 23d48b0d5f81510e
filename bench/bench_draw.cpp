// The palette expansion every animation frame pays, against memcpy of the
// 800,000 bytes of the expanded 500 x 400 picture, in the same run: the
// 500 x 400 pixels of a 504 x 400 layer expanded into a 32-bit image, as the
// picture's paint expands the layer's rows into the window. The expansions
// and the memcpys run in loops of their own, alternating within each
// iteration.
//   expand_us, expand_ns_per_pixel   one expansion of the whole picture
//   memcpy_us                        one memcpy of 800,000 bytes
//   expand_vs_memcpy                 the expansion's time over memcpy's
// BM_ExpandEyeFrame/pairs:1: the routine as the paint calls it (through the
// pair table, AVX2 where present) on the layer as the loop leaves it after
// 64 frames of a synthesised waveform: traces fading down their ramp over a
// background of index 0. pairs:0: the same frame one colour a load, as
// before the pair table is built.
// BM_ExpandEyeFramePortable: through the pair table without AVX2.
// BM_ExpandRandomIndexes/pairs:0|1: a layer of random indexes, the worst
// case for the pair table, one colour a load (0) and through the pairs (1).
#include "bench/warm_batches.h"
#include "kernels/palette_expansion.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "ximage3/raster.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <array>
#include <cstring>
#include <random>

namespace {

constexpr int kLayerWidth = 504, kWidth = 500, kHeight = 400;
constexpr std::size_t kPictureBytes = std::size_t{kWidth} * kHeight * 4;
constexpr int kBatch = 20;

alignas(64) uint8_t gFrom[kPictureBytes];
alignas(64) uint8_t gTo[kPictureBytes];

// One expansion of the rows, through whichever of the two tables it uses.
using Expand = void (*)(const IndexRows&, const uint32_t* colours, const ColourPairs& pairs);

void MakeLayer(TBitmap& layer)
{
    layer.SetPixelFormat(pf8bit);
    layer.SetWidth(kLayerWidth);
    layer.SetHeight(kHeight);
    LOGPALETTE record{0x300, 256, {}};
    for (int i = 0; i < 256; ++i)
        record.palPalEntry[i] = {uint8_t(i), uint8_t(3 * i), uint8_t(7 * i), 0};
    layer.SetPalette(CreatePalette(&record));
}

void FillWithRandomIndexes(TBitmap& layer)
{
    std::mt19937 random(7);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kLayerWidth; ++x)
            layer.ScanLine(row)[x] = uint8_t(random());
}

void FillWithEyeFrames(TBitmap& layer)
{
    std::array<uint8_t*, kHeight> rows{};
    for (int y = 0; y < kHeight; ++y)
        rows[size_t(y)] = layer.ScanLine(kHeight - 1 - y);  // bottom row first
    ComputePulseResponse();
    SynthesizeWaveform();
    for (int frame = 0; frame < 63; ++frame)
        StepEyeFrame(rows.data(), [] {});
    DrawEyeFrame(rows.data());  // and the 64th as shown, not yet faded
}

void ExpandAgainstMemcpy(benchmark::State& state, void (*fill)(TBitmap&), Expand expand)
{
    TBitmap layer;
    MakeLayer(layer);
    fill(layer);
    const uint32_t* colours = PaletteColours(layer.Palette());
    ColourPairs pairs;
    pairs.Build(colours);
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    // The layer's rows lie bottom-up in memory: the top row last.
    const IndexRows rows{layer.ScanLine(0), layer.ScanLine(1) - layer.ScanLine(0),
        reinterpret_cast<uint32_t*>(picture.bits()), picture.bytesPerLine(), kWidth, kHeight};
    std::memset(gFrom, 1, sizeof gFrom);

    const BatchTimes sums = RunWarmBatches(
        state, kBatch, [&] { expand(rows, colours, pairs); },
        [] { std::memcpy(gTo, gFrom, kPictureBytes); });
    const double expandNs = sums.routineNs, copyNs = sums.referenceNs;
    benchmark::DoNotOptimize(gTo);
    const double n = double(state.iterations()) * kBatch;
    state.counters["expand_us"] = expandNs / n / 1000;
    state.counters["expand_ns_per_pixel"] = expandNs / n / (double(kWidth) * kHeight);
    state.counters["memcpy_us"] = copyNs / n / 1000;
    state.counters["expand_vs_memcpy"] = expandNs / copyNs;
}

void ThroughPairs(const IndexRows& rows, const uint32_t*, const ColourPairs& pairs)
{
    ExpandIndexes(rows, pairs);
}
void ThroughPortablePairs(const IndexRows& rows, const uint32_t*, const ColourPairs& pairs)
{
    palette_expansion::ExpandPairsPortable(rows, pairs);
}
void ThroughColours(const IndexRows& rows, const uint32_t* colours, const ColourPairs&)
{
    ExpandIndexes(rows, colours);
}

void BM_ExpandEyeFrame(benchmark::State& state)
{
    ExpandAgainstMemcpy(
        state, FillWithEyeFrames, state.range(0) != 0 ? ThroughPairs : ThroughColours);
}
void BM_ExpandEyeFramePortable(benchmark::State& state)
{
    ExpandAgainstMemcpy(state, FillWithEyeFrames, ThroughPortablePairs);
}
void BM_ExpandRandomIndexes(benchmark::State& state)
{
    ExpandAgainstMemcpy(
        state, FillWithRandomIndexes, state.range(0) != 0 ? ThroughPairs : ThroughColours);
}

BENCHMARK(BM_ExpandEyeFrame)
    ->ArgName("pairs")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpandEyeFramePortable)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpandRandomIndexes)
    ->ArgName("pairs")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
