// The real "&Run" loop against what the toolkit itself can do, in one
// process on the platform QT_QPA_PLATFORM names (offscreen when unset).
//
// BM_LoopAgainstBareToolkit: the main window's Button1Click loop, stopped by
// a "&Stop" after a fixed time, its frames counted as paints of the picture;
// then, on the same event loop, a bare top-level widget that only repaints
// an opaque 500 x 400 RGB32 image as fast as it can. The two alternate
// several times within each iteration, so that both see the same machine.
//   loop_fps, bare_fps   frames (paints) a second
//   loop_vs_bare         loop_fps over bare_fps (1.0: the toolkit's speed)
//   traces_per_s         15 traces a frame at loop_fps
//   unshown_frames       frames drawn over and never painted (every frame
//                        must be shown: 0)
//
// BM_RunPress: presses of "&Run" while the animation runs, each a real
// mouse click (press and release) queued for the loop's event processing,
// as when the user
// keeps hitting the button; the time from the first click's dispatch to
// the end of the last, per press. Then, in the same run, the handler alone,
// called as many times in a row from the loop's event processing.
//   press_us             one click: the button's own press and release (it
//                        repaints itself on both, and with it what else of
//                        the window is waiting to be painted) and the
//                        handler
//   bare_click_us        the same clicks on a bare push button of the same
//                        size, in a window of its own, that does nothing
//   press_vs_bare_click  press_us over bare_click_us
//   handler_us           Button1Click alone: a new waveform, the axis and
//                        its labels, one frame
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/application.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Every frame draws one value of the generator per trace, every new
// waveform one per bit cell, and nothing else draws.
constexpr int kDrawsPerFrame = kTracesPerFrame;
constexpr int kDrawsPerWaveform = kBitCells;
constexpr int kAlternations = 3;
constexpr int kMillisecondsEach = 400;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Later(std::function<void()> call)
{
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int64_t FPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Painted();
        return false;
    }
    virtual void Painted() { ++FPaints; }
};

// Counts the paints of the picture and, from the generator's draws between
// two paints (15 a frame, 780 more for a new waveform), the frames that were
// drawn but never painted because a later one came before the paint.
class FramePaintCounter final : public PaintCounter {
public:
    using PaintCounter::PaintCounter;
    int64_t FUnshown = 0;

private:
    void Painted() override
    {
        ++FPaints;
        int64_t draws = 0;
        for (; FSeen != RandomState; FSeen = FSeen * 22695477u + 1u)
            ++draws;
        if (draws >= kDrawsPerWaveform)
            draws -= kDrawsPerWaveform;
        if (draws > kDrawsPerFrame)
            FUnshown += draws / kDrawsPerFrame - 1;
    }

    uint32_t FSeen = RandomState;
};

// The least a toolkit loop that shows a 500 x 400 picture can do: an
// opaque widget repainting its image, with nothing beneath it to paint.
class BareWidget final : public QWidget {
public:
    BareWidget() : FImage(500, 400, QImage::Format_RGB32)
    {
        FImage.fill(Qt::darkCyan);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(FImage.size());
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect().topLeft(), FImage, event->rect());
    }

private:
    QImage FImage;
};

struct Window {
    TForm1 form{nullptr};
    BareWidget bare;
    // A push button of the same size in a window of its own, connected to
    // nothing: what a click costs the toolkit alone.
    QWidget bareButtonWindow;
    QPushButton* bareButton = new QPushButton("&Run", &bareButtonWindow);

    Window()
    {
        form.AfterConstruction();
        form.Show();
        bare.move(form.Widget()->geometry().topRight() + QPoint(20, 0));
        bare.show();
        bareButtonWindow.resize(120, 60);
        bareButton->setGeometry(20, 20, form.Button1->Width(), form.Button1->Height());
        bareButtonWindow.show();
        for (int i = 0; i < 20; ++i)
            Application.ProcessMessages();
    }
};

std::unique_ptr<Window> MakeWindow()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application.Initialize();
    return std::make_unique<Window>();
}

void BM_LoopAgainstBareToolkit(benchmark::State& state)
{
    const std::unique_ptr<Window> window = MakeWindow();
    TForm1& form = window->form;
    FramePaintCounter picturePaints(form.xmg->Widget());
    PaintCounter barePaints(&window->bare);

    double loopSeconds = 0, bareSeconds = 0;
    int64_t loopPaints = 0, barePaintCount = 0;
    for (auto _ : state) {
        for (int round = 0; round < kAlternations; ++round) {
            QTimer stop;
            stop.setSingleShot(true);
            QObject::connect(&stop, &QTimer::timeout, [&] { form.Button2Click(form.Button2); });
            const int64_t paintsBefore = picturePaints.FPaints;
            stop.start(kMillisecondsEach);
            const auto loopStart = Clock::now();
            form.Button1Click(form.Button1);
            loopSeconds += Seconds(Clock::now() - loopStart);
            loopPaints += picturePaints.FPaints - paintsBefore;

            const int64_t bareBefore = barePaints.FPaints;
            const auto bareStart = Clock::now();
            const auto bareEnd = bareStart + std::chrono::milliseconds(kMillisecondsEach);
            while (Clock::now() < bareEnd) {
                window->bare.update();
                Application.ProcessMessages();
            }
            bareSeconds += Seconds(Clock::now() - bareStart);
            barePaintCount += barePaints.FPaints - bareBefore;
        }
    }
    const double loopFps = double(loopPaints) / loopSeconds;
    const double bareFps = double(barePaintCount) / bareSeconds;
    state.counters["loop_fps"] = loopFps;
    state.counters["bare_fps"] = bareFps;
    state.counters["loop_vs_bare"] = loopFps / bareFps;
    state.counters["traces_per_s"] = kTracesPerFrame * loopFps;
    state.counters["unshown_frames"] = double(picturePaints.FUnshown);
}
BENCHMARK(BM_LoopAgainstBareToolkit)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RunPress(benchmark::State& state)
{
    const std::unique_ptr<Window> window = MakeWindow();
    TForm1& form = window->form;
    constexpr int kPresses = 200;
    int64_t clicks = 0;
    const TNotifyEvent run = form.Button1->OnClick;
    form.Button1->OnClick = [&](TObject* sender) {
        ++clicks;
        run(sender);
    };

    double seconds = 0, bareSeconds = 0, handlerSeconds = 0;
    int64_t presses = 0;
    for (auto _ : state) {
        // All clicks wait in the queue behind the first mark and before the
        // second, so one dispatch of the running loop handles them in a row.
        Clock::time_point first, last, bareFirst, bareLast, handlerStart, handlerEnd;
        Later([&] {
            Later([&] { first = Clock::now(); });
            for (int i = 0; i < kPresses; ++i)
                Later([&] { QTest::mouseClick(form.Button1->Widget(), Qt::LeftButton); });
            Later([&] { last = bareFirst = Clock::now(); });
            for (int i = 0; i < kPresses; ++i)
                Later([&] { QTest::mouseClick(window->bareButton, Qt::LeftButton); });
            Later([&] {
                bareLast = Clock::now();
                handlerStart = Clock::now();
                for (int i = 0; i < kPresses; ++i)
                    form.Button1Click(form.Button1);
                handlerEnd = Clock::now();
                form.Button2Click(form.Button2);
            });
        });
        const int64_t clicksBefore = clicks;
        form.Button1Click(form.Button1);
        if (clicks - clicksBefore != kPresses) {
            state.SkipWithError("a click on \"&Run\" went astray");
            break;
        }
        seconds += Seconds(last - first);
        bareSeconds += Seconds(bareLast - bareFirst);
        handlerSeconds += Seconds(handlerEnd - handlerStart);
        presses += kPresses;
    }
    state.counters["press_us"] = seconds * 1e6 / double(presses);
    state.counters["bare_click_us"] = bareSeconds * 1e6 / double(presses);
    state.counters["press_vs_bare_click"] = seconds / bareSeconds;
    state.counters["handler_us"] = handlerSeconds * 1e6 / double(presses);
}
BENCHMARK(BM_RunPress)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
