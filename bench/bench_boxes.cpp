// Speed of filling the eye diagram's 500 x 400 picture area on its 504 x 400
// layer, against memset of the same 400 rows of 500 bytes timed in the same
// loop on the same memory.
//
// Counters: ns/pixel of the fill; speed_vs_memset, memset time over fill time
// (1.0 is memset's throughput, higher is faster).
#include "ximage3/raster.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kLayerWidth = 504, kLayerHeight = 400;
constexpr uint32_t kBoxWidth = 500, kBoxHeight = 400;

using Fill = void (*)(RowTable, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

// The row length is hidden from the optimiser so that each row goes through
// the library's memset, as a fill of run-time size does, rather than an
// inline expansion for a constant size.
void MemsetRows(RowTable rows, uint8_t colour)
{
    const std::ptrdiff_t stride = rows[1] - rows[0];
    std::size_t length = kBoxWidth;
    benchmark::DoNotOptimize(length);
    uint8_t* p = rows[0];
    for (uint32_t y = 0; y < kBoxHeight; ++y, p += stride)
        std::memset(p, colour, length);
}

void FillAgainstMemset(benchmark::State& state, Fill fill)
{
    using Clock = std::chrono::steady_clock;
    alignas(64) static uint8_t pixels[kLayerWidth * kLayerHeight];
    std::vector<uint8_t*> rows(kLayerHeight);
    for (uint32_t y = 0; y < kLayerHeight; ++y)
        rows[y] = pixels + y * kLayerWidth;
    double fillNs = 0, memsetNs = 0;
    uint32_t colour = 0;
    for (auto _ : state) {
        ++colour;
        const auto t0 = Clock::now();
        fill(rows.data(), 0, 0, kBoxWidth - 1, kBoxHeight - 1, colour);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        MemsetRows(rows.data(), static_cast<uint8_t>(colour + 1));
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
        fillNs += ns;
        memsetNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(ns * 1e-9);
    }
    benchmark::DoNotOptimize(pixels);
    state.counters["ns/pixel"] = fillNs / (double(state.iterations()) * kBoxWidth * kBoxHeight);
    state.counters["speed_vs_memset"] = memsetNs / fillNs;
}

void BM_FillBoxFast(benchmark::State& state)
{
    FillAgainstMemset(state, FillBoxFast);
}
void BM_FillBox(benchmark::State& state)
{
    FillAgainstMemset(state, FillBox);
}

BENCHMARK(BM_FillBoxFast)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillBox)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
