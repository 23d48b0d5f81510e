// Cost of one eye-diagram frame, and of the animation loop around it.
//
// BM_EyeFrame: one frame headless (traces, outline and markers into a
// 504 x 400 layer; the layer shown on a 500 x 400 picture through its
// palette; one fade step), with each part timed inside the frame, and then
// each part alone in a loop of its own in the same run.
//   draw_us, show_us, fade_us   the parts within the whole frame
//   frame_us                    the whole frame
//   *_alone_us                  each part repeated on its own
//   frame_vs_parts_alone        frame_us over the sum of the parts alone
//
// BM_AnimationLoop: the real "&Run" loop on the platform named by
// QT_QPA_PLATFORM (offscreen when unset), event dispatch and the picture's
// repaint included, against a bare loop on the same window that only
// repaints the picture and dispatches events, and the headless frame.
//   loop_fps, loop_us           the real loop
//   bare_us, headless_us        the two references
//   loop_vs_headless_plus_bare  loop_us over (headless_us + bare_us)
#include "main_window/channel_model.h"
#include "main_window/eye_frame.h"
#include "main_window/main_form.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gdi.h"
#include "ximage3/raster.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

constexpr int kLayerWidth = 504;

// Layer 0 as the main window sets it up, shown on a picture of its own
// without any window: no repaint is ever scheduled.
struct HeadlessPicture {
    TBitmap layer;
    std::array<uint8_t*, kPictureHeight> rows{};
    QImage picture{kPictureWidth, kPictureHeight, QImage::Format_RGB32};
    TCanvas canvas{&picture};

    HeadlessPicture()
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
        for (uint32_t y = 0; y < kPictureHeight; ++y)
            rows[y] = layer.ScanLine(int(kPictureHeight - 1 - y));  // bottom row first
    }

    void Draw() { DrawEyeFrame(rows.data()); }
    void Show() { canvas.Draw(0, 0, &layer); }
    void Fade() { FadeBuffer(rows.data(), kPictureHeight, kPictureWidth); }
    void Frame()
    {
        Draw();
        Show();
        Fade();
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
    const double showAlone = MicrosecondsAlone(n, [&] { p.Show(); });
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

// Generator steps from `from` to the current state.
int64_t DrawsSince(uint32_t from)
{
    int64_t n = 0;
    for (; from != RandomState; from = from * 22695477u + 1u)
        ++n;
    return n;
}

void BM_AnimationLoop(benchmark::State& state)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application.Initialize();
    TForm1 form(nullptr);
    form.AfterConstruction();
    form.Show();
    for (int i = 0; i < 10; ++i)
        Application.ProcessMessages();
    HeadlessPicture headless;
    constexpr int kRunMilliseconds = 1000;

    double loopUs = 0, bareUs = 0, headlessUs = 0, loopFps = 0;
    for (auto _ : state) {
        // The real loop, stopped by a Stop click after kRunMilliseconds. The
        // one synthesis and axis at its start are a millisecond of it.
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [&] { form.Button2Click(form.Button2); });
        stop.start(kRunMilliseconds);
        const uint32_t before = RandomState;
        const auto loopStart = Clock::now();
        form.Button1Click(form.Button1);
        const double loopTime = Microseconds(Clock::now() - loopStart);
        const int64_t frames = (DrawsSince(before) - kBitCells) / kTracesPerFrame;
        loopUs = loopTime / double(frames);
        loopFps = double(frames) * 1e6 / loopTime;

        // The bare loop: repaint the same picture and dispatch, as often.
        QWidget* picture = form.xmg->Widget();
        const auto bareStart = Clock::now();
        for (int64_t i = 0; i < frames; ++i) {
            picture->update();
            Application.ProcessMessages();
        }
        bareUs = Microseconds(Clock::now() - bareStart) / double(frames);

        headlessUs = MicrosecondsAlone(frames, [&] { headless.Frame(); });
    }
    state.counters["loop_fps"] = loopFps;
    state.counters["loop_us"] = loopUs;
    state.counters["bare_us"] = bareUs;
    state.counters["headless_us"] = headlessUs;
    state.counters["loop_vs_headless_plus_bare"] = loopUs / (headlessUs + bareUs);
}
BENCHMARK(BM_AnimationLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
