// Speed of one persistence-fade step over the eye diagram's picture (400 rows
// of 500, on its 504 x 400 layer: 200,000 bytes), against memcpy of 200,000
// bytes in the same run.
//
// The routine works in place on a layer that stays in the level-2 cache from
// one frame to the next; the reference is measured in that same state, each
// in a loop of its own with its buffers warm: a memcpy timed in between two
// fades would push the layer out of the cache (source, destination and layer
// together are larger than it) and slow the fade down, flattering the ratio.
// The two loops alternate within every iteration.
//
// Counters: fade_us and ns/byte, one fade's time (the benchmark's own time
// is that of kBatch fades); speed_vs_memcpy, memcpy time over fade time
// (1.0 is memcpy's throughput, higher is faster). BM_FadeBuffer is the routine
// as called (AVX2 where present) on a layer allocated as the program's are;
// BM_FadeBytesPortable is the kernel for processors without AVX2.
#include "bench/warm_batches.h"
#include "kernels/fade_kernels.h"
#include "platform/bitmap.h"
#include "ximage3/raster.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kLayerWidth = 504, kLayerHeight = 400;
constexpr uint32_t kPictureWidth = 500, kPictureHeight = 400;
constexpr std::size_t kRun = std::size_t{kPictureWidth} * kPictureHeight;
constexpr int kBatch = 25;

// The reference at its best: memcpy is fastest between buffers that start on
// a cache line.
alignas(64) uint8_t gSource[kRun];
alignas(64) uint8_t gCopy[kRun];

template <typename Fade> void FadeAgainstMemcpy(benchmark::State& state, Fade fade)
{
    TBitmap layer;
    layer.SetPixelFormat(pf8bit);
    layer.SetWidth(kLayerWidth);
    layer.SetHeight(kLayerHeight);
    std::array<uint8_t*, kLayerHeight> rows{};
    for (int y = 0; y < kLayerHeight; ++y)
        rows[y] = layer.ScanLine(kLayerHeight - 1 - y);
    for (int y = 0; y < kLayerHeight; ++y)
        for (int x = 0; x < kLayerWidth; ++x)
            rows[y][x] = static_cast<uint8_t>((y * kLayerWidth + x) * 37);
    for (std::size_t i = 0; i < kRun; ++i)
        gSource[i] = static_cast<uint8_t>(i * 11);

    const BatchTimes sums = RunWarmBatches(
        state, kBatch, [&] { fade(rows.data()); }, [] { std::memcpy(gCopy, gSource, kRun); });
    const double fadeNs = sums.routineNs, copyNs = sums.referenceNs;
    benchmark::DoNotOptimize(gCopy);
    const double fades = double(state.iterations()) * kBatch;
    state.counters["fade_us"] = fadeNs / fades / 1000;
    state.counters["ns/byte"] = fadeNs / (fades * kRun);
    state.counters["speed_vs_memcpy"] = copyNs / fadeNs;
}

void BM_FadeBuffer(benchmark::State& state)
{
    FadeAgainstMemcpy(
        state, [](RowTable rows) { FadeBuffer(rows, kPictureHeight, kPictureWidth); });
}
void BM_FadeBytesPortable(benchmark::State& state)
{
    FadeAgainstMemcpy(state, [](RowTable rows) { FadeBytesPortable(rows[0], kRun); });
}

BENCHMARK(BM_FadeBuffer)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FadeBytesPortable)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
