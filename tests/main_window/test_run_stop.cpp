// "&Run", "&Stop" and closing the window, driven by real events on the
// offscreen platform: mouse clicks posted to the buttons and queued calls are
// dispatched by the frame loop's own event processing, exactly as a user's
// clicks would be.
//
// The generator counts the work done: a synthesis draws 780 values and a
// frame 15, so the draws between two generator states tell how many
// syntheses and frames ran in between, and in which mix.
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/application.h"
#include "platform/exception.h"
#include "tests/support/loop_allocations.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kSynthesisDraws = kBitCells;
constexpr int kFrameDraws = kTracesPerFrame;
constexpr int kRunDuringAnimationDraws = kSynthesisDraws + kFrameDraws;

using random_sequence::DrawsBetween;

long DrawsSince(uint32_t from)
{
    return DrawsBetween(from, RandomState);
}

// A call dispatched with the pending events, after those already posted.
void Later(std::function<void()> call)
{
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

// A user's click: press and release at the button's centre, both posted.
void PostClick(TButton* button)
{
    QWidget* widget = button->Widget();
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QApplication::postEvent(widget,
        new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier));
    QApplication::postEvent(widget,
        new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
            Qt::NoModifier));
}

// A click dispatched right now, as from inside the event processing.
void ClickNow(TButton* button)
{
    static_cast<QAbstractButton*>(button->Widget())->click();
}

// Calls CALL from TIMER's second timeout, 30 ms apart. Timers fire only
// from the loop's event dispatch, at most once in each, and the loop draws a
// frame before every dispatch: at least two frames come first, however
// slowly a loaded machine draws them, which a single 30 ms timeout cannot
// promise.
void AtSecondTimeout(QTimer& timer, std::function<void()> call)
{
    QObject::connect(
        &timer, &QTimer::timeout, [&timer, call = std::move(call), timeouts = 0]() mutable {
            if (++timeouts < 2)
                return;
            timer.stop();
            call();
        });
    timer.start(30);
}

bool Dark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// A window of its own per test; the application's main form is left alone.
// An animation that never ends fails the test run instead of hanging it:
// timers still fire inside the loop's event processing.
class RunStop : public testing::Test {
protected:
    void SetUp() override
    {
        FForm = std::make_unique<TForm1>(nullptr);
        FForm->AfterConstruction();
        FForm->Show();
        Application.ProcessMessages();
        StopFlag = 0;
        FWatchdog.setSingleShot(true);
        QObject::connect(&FWatchdog, &QTimer::timeout, [] {
            std::fprintf(stderr, "the animation did not end\n");
            std::_Exit(1);
        });
        FWatchdog.start(30'000);
    }
    void TearDown() override
    {
        FWatchdog.stop();
        Application.ProcessMessages();  // nothing posted may outlive the test
        FForm.reset();
    }

    std::unique_ptr<TForm1> FForm;
    QTimer FWatchdog;
};

TEST_F(RunStop, StopWhileIdleOnlyMovesTheFocusAndRunThenAnimates)
{
    FForm->Button2->SetFocus();
    const uint32_t before = RandomState;
    const uint8_t corner = FForm->xmg->FRowTables[0][0][0];
    ClickNow(FForm->Button2);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_TRUE(FForm->Button1->Focused());
    EXPECT_EQ(RandomState, before) << "no synthesis, no frame";
    EXPECT_EQ(FForm->xmg->FRowTables[0][0][0], corner);
    EXPECT_TRUE(FForm->Surface().isNull()) << "no axis";

    bool stopFocusedWhileAnimating = false;
    Later([&] { stopFocusedWhileAnimating = FForm->Button2->Focused(); });
    QTimer stop;
    AtSecondTimeout(stop, [&] { ClickNow(FForm->Button2); });
    ClickNow(FForm->Button1);
    const long draws = DrawsSince(before);
    EXPECT_GT(draws, kSynthesisDraws + kFrameDraws) << "more than one frame";
    EXPECT_EQ((draws - kSynthesisDraws) % kFrameDraws, 0);
    EXPECT_TRUE(stopFocusedWhileAnimating);
    EXPECT_TRUE(FForm->Button1->Focused());
}

// A Stop clicked during the animation ends the loop when the dispatch that
// delivered it returns: no frame is drawn after it. The picture shows the
// frame as drawn; the layer holds it faded once more.
TEST_F(RunStop, StopDuringTheAnimationEndsTheLoopAtTheFrameBoundary)
{
    const uint32_t before = RandomState;
    uint32_t atStop = 0;
    QTimer stop;
    AtSecondTimeout(stop, [&] {
        atStop = RandomState;
        ClickNow(FForm->Button2);
    });
    ClickNow(FForm->Button1);

    EXPECT_EQ(RandomState, atStop) << "no frame after the Stop";
    const long frameDraws = DrawsSince(before) - kSynthesisDraws;
    EXPECT_GE(frameDraws, 2 * kFrameDraws);
    EXPECT_EQ(frameDraws % kFrameDraws, 0) << "whole frames only";
    EXPECT_EQ(FForm->xmg->Picture().pixel(0, 399), qRgb(0, 255, 0)) << "outline shown at 10";
    EXPECT_EQ(FForm->xmg->FRowTables[0][0][0], 9) << "and faded after the display";
}

// Thousands of Run clicks pending at once: each is dispatched from the one
// running loop's event processing, so every probe below runs at the same
// stack depth, and each costs one synthesis and one frame, as a loop nested
// per click would. The Stop behind them ends everything.
TEST_F(RunStop, RunClicksDuringTheAnimationKeepTheStackFlatAndTheNestedDrawOrder)
{
    constexpr int kClicks = 2000;
    uint32_t atFirstPass = 0;
    std::vector<uintptr_t> depths;
    auto probe = [&depths] {
        volatile char here = 0;
        depths.push_back(reinterpret_cast<uintptr_t>(&here));
    };
    Later([&] { atFirstPass = RandomState; });
    for (int i = 0; i < kClicks; ++i) {
        PostClick(FForm->Button1);
        if (i % 100 == 99)
            Later(probe);
    }
    PostClick(FForm->Button2);
    ClickNow(FForm->Button1);

    EXPECT_EQ(DrawsSince(atFirstPass), long{kClicks} * kRunDuringAnimationDraws);
    ASSERT_EQ(depths.size(), size_t{kClicks / 100});
    const auto [low, high] = std::minmax_element(depths.begin(), depths.end());
    EXPECT_LT(*high - *low, 1024u) << "stack grew by " << *high - *low << " bytes";
    EXPECT_EQ(StopFlag, 1);
}

// Run, then Stop in the same dispatch: one frame of the new waveform, as the
// nested loop would draw before dispatching the Stop, then the end. Stop,
// then Run: the animation goes on.
TEST_F(RunStop, StopAndRunInOneDispatchDecideByTheirOrder)
{
    uint32_t atPass = 0;
    Later([&] { atPass = RandomState; });
    PostClick(FForm->Button1);
    PostClick(FForm->Button2);
    ClickNow(FForm->Button1);
    EXPECT_EQ(DrawsSince(atPass), kRunDuringAnimationDraws) << "Run, Stop";

    uint32_t atStop = 0;
    Later([&] {
        atPass = RandomState;
        QTimer::singleShot(30, [&] {
            atStop = RandomState;
            ClickNow(FForm->Button2);
        });
    });
    PostClick(FForm->Button2);
    PostClick(FForm->Button1);
    ClickNow(FForm->Button1);
    EXPECT_EQ(RandomState, atStop);
    const long laterFrames = (DrawsSince(atPass) - kRunDuringAnimationDraws) / kFrameDraws;
    EXPECT_GE(laterFrames, 1) << "Stop, Run: the loop went on";
}

TEST_F(RunStop, ClosingTheWindowDuringTheAnimationEndsTheLoop)
{
    uint32_t atClose = 0;
    QTimer close;
    close.setSingleShot(true);
    QObject::connect(&close, &QTimer::timeout, [&] {
        atClose = RandomState;
        FForm->Close();
    });
    close.start(30);
    ClickNow(FForm->Button1);
    EXPECT_EQ(RandomState, atClose);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_FALSE(FForm->Visible());
}

// The whole program: the main window animates until it is closed, the event
// loop ends and the process exits normally. An alarm turns a loop that never
// ends into a failure.
TEST(RunStopProgram, ClosingTheMainWindowDuringTheAnimationEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20);
            Application.CreateForm(Form1);
            const uint32_t before = RandomState;
            QTimer::singleShot(0, [] { ClickNow(Form1->Button1); });
            QTimer::singleShot(100, [] { Form1->Close(); });
            Application.Run();
            std::exit(DrawsSince(before) > kSynthesisDraws ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// An exception inside the loop leaves the handler with StopFlag still 0;
// the next Run starts a loop of its own, which dispatches events again.
TEST_F(RunStop, ExceptionInTheLoopLeavesTheHandlerAndTheNextRunStartsAfresh)
{
    TCanvas* picture = FForm->xmg->Canvas();
    TNotifyEvent repaint = picture->OnChange;
    int frames = 0;
    picture->OnChange = [&](TObject* sender) {
        if (++frames == 3)
            throw Exception("Out of system resources");
        repaint(sender);
    };
    EXPECT_THROW(FForm->Button1Click(FForm->Button1), Exception);
    EXPECT_EQ(StopFlag, 0);
    picture->OnChange = repaint;

    const uint32_t before = RandomState;
    PostClick(FForm->Button2);
    FForm->Button1Click(FForm->Button1);
    EXPECT_EQ(StopFlag, 1) << "the Stop was dispatched by a loop";
    EXPECT_EQ(DrawsSince(before), kRunDuringAnimationDraws);
}

// Frames drawn, shown and faded, and the event processing between them,
// allocate nothing. The window is hidden, so that Qt has nothing to repaint;
// the loop's own work is the same either way.
TEST_F(RunStop, TheFrameLoopAllocatesNothing)
{
    const CountedLoop loop = CountLoopAllocations(*FForm, 0, 20);
    EXPECT_GE(loop.frames, 10) << "frames counted";
    EXPECT_EQ(loop.allocations, 0);
}

// The axis, its ticks and labels on the window's own surface, left of the
// picture; a Run during the animation draws them again.
TEST_F(RunStop, RunDrawsTheAxisAndLabelsLeftOfThePicture)
{
    PostClick(FForm->Button2);
    ClickNow(FForm->Button1);
    const QImage& surface = FForm->Surface();
    ASSERT_EQ(surface.size(), QSize(614, 469));

    int axisGaps = 0;
    for (int y = 80; y <= 360; ++y)
        axisGaps += !Dark(surface.pixel(40, y));
    EXPECT_EQ(axisGaps, 0) << "axis x = 40, y 80..359, and the last long tick at 360";
    EXPECT_FALSE(Dark(surface.pixel(40, 79)));
    EXPECT_FALSE(Dark(surface.pixel(40, 361)));
    for (int y = 80; y <= 360; y += 10) {
        SCOPED_TRACE(testing::Message() << "tick at y = " << y);
        const int left = (y - 80) % 20 == 0 ? 32 : 36;
        for (int x = left; x <= 40; ++x)
            EXPECT_TRUE(Dark(surface.pixel(x, y))) << "x = " << x;
        EXPECT_FALSE(Dark(surface.pixel(41, y)));
    }
    for (int i = 0; i < 15; ++i) {
        const int top = 75 + 20 * i;
        int ink = 0;
        for (int y = top; y < top + 13; ++y)
            for (int x = 0; x < 32; ++x)
                ink += Dark(surface.pixel(x, y));
        EXPECT_GT(ink, 10) << "label " << i;
    }
    EXPECT_EQ(FForm->Canvas()->Brush.Style, bsClear);

    // Paint the strip over with a light colour while animating, then Run.
    TBitmap light;
    light.SetPixelFormat(pf8bit);
    light.SetWidth(50);
    light.SetHeight(469);
    LOGPALETTE record{0x300, 256, {}};
    record.palPalEntry[0] = {255, 255, 255, 0};
    light.SetPalette(CreatePalette(&record));
    bool wiped = false, redrawn = false;
    Later([&] {
        FForm->Canvas()->Draw(0, 0, &light);
        wiped = !Dark(surface.pixel(40, 200));
    });
    PostClick(FForm->Button1);
    Later([&] { redrawn = Dark(surface.pixel(40, 200)) && Dark(surface.pixel(32, 200)); });
    PostClick(FForm->Button2);
    ClickNow(FForm->Button1);
    EXPECT_TRUE(wiped);
    EXPECT_TRUE(redrawn);
}

}  // namespace
