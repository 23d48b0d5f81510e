// The palette expansion every animation frame pays: Draw of a 504 x 400
// 8-bit layer onto the 500 x 400 32-bit picture, against memcpy of the
// 800,000 bytes the picture holds, in the same run.
//
// Draw writes only the pixels whose index changed since the last Draw, so
// the benchmark alternates two layers of random indexes that differ in
// every pixel: each Draw expands all 200,000 pixels, the worst case. The
// Draws and the memcpys run in loops of their own, alternating within each
// iteration.
//   draw_us, draw_ns_per_pixel   one Draw
//   memcpy_us                    one memcpy of 800,000 bytes
//   draw_vs_memcpy               Draw's time over memcpy's
// BM_ExpandPortable: the same pixels through the kernel for processors
// without AVX2, row by row.
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gdi.h"
#include "platform/palette_expansion.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLayerWidth = 504, kWidth = 500, kHeight = 400;
constexpr std::size_t kPictureBytes = std::size_t{kWidth} * kHeight * 4;
constexpr int kBatch = 10;  // Draws of each layer, memcpys twice as many

alignas(64) uint8_t gFrom[kPictureBytes];
alignas(64) uint8_t gTo[kPictureBytes];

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

template <class Expand> void ExpandAgainstMemcpy(benchmark::State& state, Expand expand)
{
    TBitmap one, other;
    MakeLayer(one);
    MakeLayer(other);
    std::mt19937 random(7);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kLayerWidth; ++x) {
            one.ScanLine(row)[x] = uint8_t(random());
            other.ScanLine(row)[x] = uint8_t(one.ScanLine(row)[x] + 1 + random() % 255);
        }
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    TCanvas canvas(&picture);
    std::memset(gFrom, 1, sizeof gFrom);

    double drawNs = 0, copyNs = 0;
    for (auto _ : state) {
        expand(canvas, picture, other);
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            expand(canvas, picture, one);
            expand(canvas, picture, other);
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        std::memcpy(gTo, gFrom, kPictureBytes);
        const auto t2 = Clock::now();
        for (int i = 0; i < 2 * kBatch; ++i) {
            std::memcpy(gTo, gFrom, kPictureBytes);
            benchmark::ClobberMemory();
        }
        const auto t3 = Clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
        drawNs += ns;
        copyNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        state.SetIterationTime(ns * 1e-9);
    }
    benchmark::DoNotOptimize(gTo);
    const double n = double(state.iterations()) * 2 * kBatch;
    state.counters["draw_us"] = drawNs / n / 1000;
    state.counters["draw_ns_per_pixel"] = drawNs / n / (double(kWidth) * kHeight);
    state.counters["memcpy_us"] = copyNs / n / 1000;
    state.counters["draw_vs_memcpy"] = drawNs / copyNs;
}

void BM_DrawLayerThroughPalette(benchmark::State& state)
{
    ExpandAgainstMemcpy(
        state, [](TCanvas& canvas, QImage&, const TBitmap& layer) { canvas.Draw(0, 0, &layer); });
}

void BM_ExpandPortable(benchmark::State& state)
{
    ExpandAgainstMemcpy(state, [](TCanvas&, QImage& picture, const TBitmap& layer) {
        const uint32_t* colours = PaletteColours(layer.Palette());
        for (int row = 0; row < kHeight; ++row)
            palette_expansion::ExpandPortable(layer.ScanLine(row),
                reinterpret_cast<uint32_t*>(picture.scanLine(row)), kWidth, colours);
    });
}

BENCHMARK(BM_DrawLayerThroughPalette)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpandPortable)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
