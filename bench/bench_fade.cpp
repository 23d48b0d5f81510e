// Speed of one persistence-fade step over the eye diagram's picture (400 rows
// of 500, on its 504 x 400 layer: 200,000 bytes), against memcpy of 200,000
// bytes timed in the same loop.
//
// Counters: ns/byte of the fade; speed_vs_memcpy, memcpy time over fade time
// (1.0 is memcpy's throughput, higher is faster). BM_FadeBuffer is the routine
// as called (AVX2 where present); BM_FadeBytesPortable is its baseline loop.
#include "ximage3/fade_kernels.h"
#include "ximage3/raster.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kLayerWidth = 504, kLayerHeight = 400;
constexpr uint32_t kPictureWidth = 500, kPictureHeight = 400;
constexpr std::size_t kRun = std::size_t{kPictureWidth} * kPictureHeight;

alignas(64) uint8_t gPixels[kLayerWidth * kLayerHeight];
alignas(64) uint8_t gSource[kRun];
alignas(64) uint8_t gCopy[kRun];

template <typename Fade> void FadeAgainstMemcpy(benchmark::State& state, Fade fade)
{
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t*> rows(kLayerHeight);
    for (uint32_t y = 0; y < kLayerHeight; ++y)
        rows[y] = gPixels + y * kLayerWidth;
    for (std::size_t i = 0; i < sizeof gPixels; ++i)
        gPixels[i] = static_cast<uint8_t>(i * 37);
    for (std::size_t i = 0; i < kRun; ++i)
        gSource[i] = static_cast<uint8_t>(i * 11);
    double fadeNs = 0, copyNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        fade(rows.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memcpy(gCopy, gSource, kRun);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
        fadeNs += ns;
        copyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(ns * 1e-9);
    }
    benchmark::DoNotOptimize(gCopy);
    state.counters["ns/byte"] = fadeNs / (double(state.iterations()) * kRun);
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
