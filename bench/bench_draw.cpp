// The palette expansion every animation frame pays: Draw of a 504 x 400
// 8-bit layer onto the 500 x 400 picture, against memcpy of the 800,000
// bytes the 32-bit picture holds, both timed in the same loop.
//   draw_ns_per_pixel    Draw's time per picture pixel
//   draw_vs_memcpy       Draw's time over memcpy's (goal: at most 2)
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gdi.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

void BM_DrawLayerThroughPalette(benchmark::State& state)
{
    TBitmap layer;
    layer.SetPixelFormat(pf8bit);
    layer.SetWidth(504);
    layer.SetHeight(400);
    LOGPALETTE record{0x300, 256, {}};
    for (int i = 0; i < 256; ++i)
        record.palPalEntry[i] = {uint8_t(i), uint8_t(3 * i), uint8_t(7 * i), 0};
    layer.SetPalette(CreatePalette(&record));
    std::mt19937 random(7);
    for (int row = 0; row < 400; ++row)
        for (int x = 0; x < 504; ++x)
            layer.ScanLine(row)[x] = uint8_t(random());

    QImage picture(500, 400, QImage::Format_RGB32);
    TCanvas canvas(&picture);
    std::vector<uint8_t> from(800000, 1), to(800000);

    Clock::duration draw{}, copy{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        canvas.Draw(0, 0, &layer);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        draw += t1 - t0;
        copy += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations());
    const double drawNs = std::chrono::duration<double, std::nano>(draw).count() / n;
    const double copyNs = std::chrono::duration<double, std::nano>(copy).count() / n;
    state.counters["draw_ns_per_pixel"] = drawNs / (500.0 * 400.0);
    state.counters["memcpy_us"] = copyNs / 1000.0;
    state.counters["draw_vs_memcpy"] = drawNs / copyNs;
}
BENCHMARK(BM_DrawLayerThroughPalette)->UseManualTime()->Unit(benchmark::kMicrosecond);
}  // namespace
