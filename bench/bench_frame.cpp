// Cost of one eye-diagram frame.
//
// BM_EyeFrame: one frame headless (traces, outline and markers into a
// 504 x 400 layer; the layer shown on a 500 x 400 picture through its
// palette; one fade step), with each part timed inside the frame, and then
// each part alone in a loop of its own in the same run (the show alone
// draws two consecutive frames in turn, so that each finds one frame's
// changes).
//   draw_us, show_us, fade_us   the parts within the whole frame
//   frame_us                    the whole frame
//   *_alone_us                  each part repeated on its own
//   frame_vs_parts_alone        frame_us over the sum of the parts alone
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gdi.h"
#include "ximage3/raster.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

constexpr int kLayerWidth = 504;

void MakeLayer(TBitmap& layer)
{
    layer.SetPixelFormat(pf8bit);
    layer.SetWidth(kLayerWidth);
    layer.SetHeight(kPictureHeight);
    LOGPALETTE record{0x300, 256, {}};
    for (uint32_t i = 0; i < kRampLength; ++i)
        record.palPalEntry[kRampFirstIndex + i] = {0, uint8_t(8 * i), uint8_t(8 * i), 0};
    record.palPalEntry[kMarkerIndex] = {0, 128, 0, 0};
    record.palPalEntry[kFrameIndex] = {0, 255, 0, 0};
    layer.SetPalette(CreatePalette(&record));
}

// Layer 0 as the main window sets it up, shown on a picture of its own
// without any window (the picture then holds the colours): no repaint is
// ever scheduled.
struct HeadlessPicture {
    TBitmap layer;
    std::array<uint8_t*, kPictureHeight> rows{};
    QImage picture{kPictureWidth, kPictureHeight, QImage::Format_RGB32};
    TCanvas canvas{&picture};
    // The layer one frame on, for showing alone what a frame changes.
    TBitmap next;
    bool showNext = false;

    HeadlessPicture()
    {
        MakeLayer(layer);
        MakeLayer(next);
        for (uint32_t y = 0; y < kPictureHeight; ++y)
            rows[y] = layer.ScanLine(int(kPictureHeight - 1 - y));  // bottom row first
    }

    void Draw() { DrawEyeFrame(rows.data()); }
    void Show() { canvas.Draw(0, 0, &layer); }
    // The layer and the one a frame on, in turn: each Draw finds the changes
    // of one frame, as in the loop.
    void ShowAlone()
    {
        canvas.Draw(0, 0, showNext ? &next : &layer);
        showNext = !showNext;
    }
    void TakeNext()
    {
        Frame();
        for (int row = 0; row < int(kPictureHeight); ++row)
            std::memcpy(next.ScanLine(row), layer.ScanLine(row), kLayerWidth);
        Frame();
    }
    void Fade() { FadeEyeLayer(rows.data()); }
    void Frame()
    {
        StepEyeFrame(rows.data(), [this] { Show(); });
    }
};

template <class Part> double MicrosecondsAlone(int64_t times, Part part)
{
    const auto start = Clock::now();
    for (int64_t i = 0; i < times; ++i)
        part();
    benchmark::ClobberMemory();
    return Microseconds(Clock::now() - start) / double(times);
}

void BM_EyeFrame(benchmark::State& state)
{
    ComputePulseResponse();
    SynthesizeWaveform();
    HeadlessPicture p;
    Clock::duration draw{}, show{}, fade{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        p.Draw();
        const auto t1 = Clock::now();
        p.Show();
        const auto t2 = Clock::now();
        p.Fade();
        const auto t3 = Clock::now();
        draw += t1 - t0;
        show += t2 - t1;
        fade += t3 - t2;
        state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
    }
    const int64_t n = state.iterations();
    const double drawAlone = MicrosecondsAlone(n, [&] { p.Draw(); });
    p.TakeNext();
    const double showAlone = MicrosecondsAlone(n, [&] { p.ShowAlone(); });
    const double fadeAlone = MicrosecondsAlone(n, [&] { p.Fade(); });
    const double frame = Microseconds(draw + show + fade) / double(n);
    state.counters["draw_us"] = Microseconds(draw) / double(n);
    state.counters["show_us"] = Microseconds(show) / double(n);
    state.counters["fade_us"] = Microseconds(fade) / double(n);
    state.counters["frame_us"] = frame;
    state.counters["draw_alone_us"] = drawAlone;
    state.counters["show_alone_us"] = showAlone;
    state.counters["fade_alone_us"] = fadeAlone;
    state.counters["frame_vs_parts_alone"] = frame / (drawAlone + showAlone + fadeAlone);
}
BENCHMARK(BM_EyeFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
