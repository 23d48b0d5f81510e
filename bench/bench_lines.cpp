// DrawLine on the eye diagram's own workload, timed against the floor that
// no line drawer can beat: storing the same pixels through a precomputed
// list of their addresses.
//
// One frame of the display loop draws 15 traces of 20 segments, 25 pixels
// wide (the last 24), between rows 60 and 339, neighbouring points up to
// about 15 rows apart; then 12 plus-shaped markers of a 20-pixel vertical
// and a 20-pixel horizontal stroke, into a 504 x 400 layer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "ximage3/raster.h"

namespace {

constexpr uint32_t kWidth = 504, kHeight = 400;

struct Line {
    uint32_t x1, y1, x2, y2;
};

struct Layer {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight);
    std::vector<uint8_t*> rows = std::vector<uint8_t*>(kHeight);
    Layer()
    {
        for (uint32_t y = 0; y < kHeight; ++y)
            rows[y] = pixels.data() + y * kWidth;
    }
};

std::vector<Line> TraceSegments()
{
    std::mt19937 random(7);
    std::vector<Line> lines;
    for (int trace = 0; trace < 15; ++trace) {
        int row = 60 + static_cast<int>(random() % 280);
        for (uint32_t q = 0; q < 20; ++q) {
            const int next = std::clamp(row + static_cast<int>(random() % 31) - 15, 60, 339);
            lines.push_back({25 * q, uint32_t(row), q == 19 ? 499 : 25 * q + 25, uint32_t(next)});
            row = next;
        }
    }
    return lines;
}

std::vector<Line> MarkerStrokes()
{
    std::vector<Line> lines;
    for (uint32_t xc : {125u, 375u})
        for (uint32_t yc : {300u, 260u, 220u, 180u, 140u, 100u}) {
            lines.push_back({xc, yc + 10, xc, yc - 10});
            lines.push_back({xc - 10, yc, xc + 10, yc});
        }
    return lines;
}

// The addresses of the pixels of each line, found independently of the
// routine: position k lies k along the major axis and
// (0x8000 + k * minor * 65536 / major) >> 16 along the minor one.
std::vector<uint8_t*> PixelAddresses(const std::vector<Line>& lines, Layer& layer)
{
    std::vector<uint8_t*> addresses;
    for (const Line& l : lines) {
        const uint32_t dx = l.x2 > l.x1 ? l.x2 - l.x1 : l.x1 - l.x2;
        const uint32_t dy = l.y2 > l.y1 ? l.y2 - l.y1 : l.y1 - l.y2;
        const uint64_t major = std::max(dx, dy), minor = std::min(dx, dy);
        const uint64_t step = major == 0 ? 0 : (minor << 16) / major;
        for (uint64_t k = 0; k < major; ++k) {
            const uint32_t along = uint32_t(k), across = uint32_t((0x8000 + k * step) >> 16);
            const uint32_t ox = dx >= dy ? along : across, oy = dx >= dy ? across : along;
            const uint32_t x = l.x2 < l.x1 ? l.x1 - ox : l.x1 + ox;
            const uint32_t y = l.y2 < l.y1 ? l.y1 - oy : l.y1 + oy;
            addresses.push_back(layer.rows[y] + x);
        }
    }
    return addresses;
}

enum Workload {
    kTraces,
    kMarkers,
    kFrame
};

void BM_DrawLineEyeDiagram(benchmark::State& state)
{
    std::vector<Line> lines;
    if (state.range(0) != kMarkers)
        lines = TraceSegments();
    if (state.range(0) != kTraces) {
        const std::vector<Line> markers = MarkerStrokes();
        lines.insert(lines.end(), markers.begin(), markers.end());
    }
    Layer layer;
    const std::vector<uint8_t*> addresses = PixelAddresses(lines, layer);

    using Clock = std::chrono::steady_clock;
    Clock::duration lineTime{}, floorTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const Line& l : lines)
            DrawLine(layer.rows.data(), l.x1, l.y1, l.x2, l.y2, 127);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        for (uint8_t* p : addresses)
            *p = 127;
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        lineTime += t1 - t0;
        floorTime += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }

    const double pixels = double(addresses.size()) * double(state.iterations());
    const double lineNs = std::chrono::duration<double, std::nano>(lineTime).count();
    const double floorNs = std::chrono::duration<double, std::nano>(floorTime).count();
    state.counters["pixels"] = double(addresses.size());
    state.counters["ns_per_pixel"] = lineNs / pixels;
    state.counters["floor_ns_per_pixel"] = floorNs / pixels;
    state.counters["ratio_to_floor"] = lineNs / floorNs;
    benchmark::DoNotOptimize(layer.pixels.data());
}

}  // namespace

BENCHMARK(BM_DrawLineEyeDiagram)
    ->ArgName("traces0_markers1_frame2")
    ->Arg(kTraces)
    ->Arg(kMarkers)
    ->Arg(kFrame)
    ->UseManualTime();
