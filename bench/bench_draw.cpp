// The palette expansion every animation frame pays: the 500 x 400 pixels of
// a 504 x 400 layer of random palette indexes expanded into a 32-bit image,
// as the picture's paint expands the layer's rows into the window,
// against memcpy of the 800,000 bytes of the expanded picture, in the same
// run. The expansions and the memcpys run in loops of their own, alternating
// within each iteration.
//   expand_us, expand_ns_per_pixel   one expansion of the whole picture
//   memcpy_us                        one memcpy of 800,000 bytes
//   expand_vs_memcpy                 the expansion's time over memcpy's
// BM_ExpandLayer is the routine as called (AVX2 where present),
// BM_ExpandPortable the kernel for processors without AVX2.
#include "bench/warm_batches.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/palette_expansion.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>
#include <random>

namespace {

constexpr int kLayerWidth = 504, kWidth = 500, kHeight = 400;
constexpr std::size_t kPictureBytes = std::size_t{kWidth} * kHeight * 4;
constexpr int kBatch = 20;

alignas(64) uint8_t gFrom[kPictureBytes];
alignas(64) uint8_t gTo[kPictureBytes];

using Kernel = void (*)(const IndexRows&, const uint32_t*);

void ExpandAgainstMemcpy(benchmark::State& state, Kernel expand)
{
    TBitmap layer;
    layer.SetPixelFormat(pf8bit);
    layer.SetWidth(kLayerWidth);
    layer.SetHeight(kHeight);
    LOGPALETTE record{0x300, 256, {}};
    for (int i = 0; i < 256; ++i)
        record.palPalEntry[i] = {uint8_t(i), uint8_t(3 * i), uint8_t(7 * i), 0};
    layer.SetPalette(CreatePalette(&record));
    const uint32_t* colours = PaletteColours(layer.Palette());
    std::mt19937 random(7);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kLayerWidth; ++x)
            layer.ScanLine(row)[x] = uint8_t(random());
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    // The layer's rows lie bottom-up in memory: the top row last.
    const IndexRows rows{layer.ScanLine(0), layer.ScanLine(1) - layer.ScanLine(0),
        reinterpret_cast<uint32_t*>(picture.bits()), picture.bytesPerLine(), kWidth, kHeight};
    std::memset(gFrom, 1, sizeof gFrom);

    const BatchTimes sums = RunWarmBatches(
        state, kBatch, [&] { expand(rows, colours); },
        [] { std::memcpy(gTo, gFrom, kPictureBytes); });
    const double expandNs = sums.routineNs, copyNs = sums.referenceNs;
    benchmark::DoNotOptimize(gTo);
    const double n = double(state.iterations()) * kBatch;
    state.counters["expand_us"] = expandNs / n / 1000;
    state.counters["expand_ns_per_pixel"] = expandNs / n / (double(kWidth) * kHeight);
    state.counters["memcpy_us"] = copyNs / n / 1000;
    state.counters["expand_vs_memcpy"] = expandNs / copyNs;
}

void BM_ExpandLayer(benchmark::State& state)
{
    ExpandAgainstMemcpy(state, ExpandIndexes);
}
void BM_ExpandPortable(benchmark::State& state)
{
    ExpandAgainstMemcpy(state, palette_expansion::ExpandPortable);
}

BENCHMARK(BM_ExpandLayer)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpandPortable)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
