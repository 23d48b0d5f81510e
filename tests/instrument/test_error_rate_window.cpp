// The error-rate window driven as a user drives it, with a source that
// measures the theory on a thread of its own: each point drawn as it comes
// while the progress bar follows, Stop keeping what was finished, a sweep
// it cannot measure named, and the plot and the CSV saved through their
// dialogs.
#include "instrument/error_rate_window.h"

#include "plots/error_rate_chart.h"
#include "plots/error_rate_csv.h"
#include "plots/error_rate_theory.h"
#include "tests/support/picture_menu_fixture.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QImage>
#include <QProgressBar>
#include <QScatterSeries>
#include <QTest>
#include <QThread>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace {

using picture_menu_fixture::AnswerNextDialog;

// The tests click through a real window and let Qt's events run until the sweep ends, while
// TheorySource stands in for the measurement. Its worker thread hands each point, then the
// progress, to the callbacks the window gave to Start, and the tests check that the window acts on
// them in its own thread. Setting pauseAfter before a start holds the worker after that many
// points, so that Stop meets a sweep half done. The source is declared before the window in each
// case, and so outlives it.
constexpr PartialResponseTarget kTargets[]
    = {PartialResponseTarget::Pr4, PartialResponseTarget::Epr4, PartialResponseTarget::E2pr4};

// Every target's rate at every SNR of the sweep from Q(d_min / 2 sigma), as
// if counted in a million bits, on a thread of its own; after pauseAfter
// points it waits for Stop.
class TheorySource : public ErrorRateSource {
public:
    // The worker uses this object's members, and destroying a std::thread that is still joinable
    // ends the program, so it is joined first.
    ~TheorySource() override { Stop(); }

    void Start(const ErrorRateSweep& sweep, PointFinished onPoint, ProgressMade onProgress,
        SweepDone onDone) override
    {
        // A finished thread stays joinable until joined, and assigning over a joinable one ends
        // the program. A worker still held at pauseAfter would block this join for ever, so such a
        // sweep needs Stop before the next Start.
        if (FWorker.joinable())
            FWorker.join();  // the last sweep's, which has finished
        ++starts;
        // No worker runs at this point, so the lock is not needed. Left true after a Stop, the
        // flag would end the new sweep before its first point.
        FStopped = false;
        // The sweep and the callbacks are captured by copy, because Start returns while the worker
        // still needs them.
        FWorker = std::thread([=, this] {
            const std::vector<double> snrs = SweepSnrsDb(sweep);
            const double total = double(snrs.size() * std::size(kTargets));
            size_t done = 0;
            // Targets outside, SNRs inside: all of PR4's points come first, in rising SNR, which
            // the test that reads Points()[3] relies on.
            for (const PartialResponseTarget target : kTargets)
                for (const double snr : snrs) {
                    // A stopped sweep returns here without calling onDone.
                    if (!Proceed(done))
                        return;
                    onPoint(Point(target, snr));
                    onProgress(double(++done) / total);
                }
            onDone();
        });
    }

    // May be called more than once, or with no sweep begun. Once it returns, the worker has ended
    // and makes no further callbacks.
    void Stop() override
    {
        {
            // The flag changes under the lock so that the worker cannot miss the wake-up between
            // its check and its wait. The inner block frees the lock before the join; held longer,
            // it would keep the worker from waking and both would wait for ever.
            std::lock_guard lock(FMutex);
            FStopped = true;
        }
        FGate.notify_all();
        if (FWorker.joinable())
            FWorker.join();
    }

    // Static and free of chance, so that a test can work out the same point and compare it
    // exactly.
    static ErrorRatePoint Point(PartialResponseTarget target, double snr)
    {
        const uint64_t bits = 1'000'000;
        const auto errors
            = static_cast<uint64_t>(std::llround(TheoreticalErrorRate(target, snr) * double(bits)));
        const double ber = double(errors) / double(bits);
        // The interval is simply 10 % either side. With no errors that would put both ends at 0,
        // so the upper end takes a fixed value above 0.
        return {.target = target,
            .snrDb = snr,
            .bits = bits,
            .errors = errors,
            .ber = ber,
            .berLow = 0.9 * ber,
            .berHigh = errors ? 1.1 * ber : 3.7e-6};
    }

    size_t pauseAfter = std::numeric_limits<size_t>::max();
    int starts = 0;

private:
    // With pauseAfter at 4 the calls with done from 0 to 3 pass at once and the one with 4 waits,
    // so exactly four points come out. False means stopped.
    bool Proceed(size_t done)
    {
        std::unique_lock lock(FMutex);
        FGate.wait(lock, [&] { return FStopped || done < pauseAfter; });
        return !FStopped;
    }

    std::mutex FMutex;
    std::condition_variable FGate;
    bool FStopped = false;
    std::thread FWorker;
};

class ErrorRateWindow : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        FWindow = std::make_unique<TErrorRateForm>(nullptr, FSource,
            ErrorRateWindowSettings{
                .channelCaption = "Ideal channel", .sweep = {6, 12, 1}, .csv = {}});
        FWindow->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow->Widget()));
    }
    void TearDown() override
    {
        FWindow.reset();
        ScratchFolderTest::TearDown();
    }

    static void Click(TButton* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }
    // qWaitFor handles events while it waits, which lets the worker's reports reach the window; it
    // gives up after 10 seconds.
    bool WaitUntilDone()
    {
        return QTest::qWaitFor([&] { return !FWindow->Measuring(); }, 10000);
    }

    // The fixture's sweep, 6 to 12 dB by 1, has 7 SNRs; with three targets that makes 21 points.
    static constexpr size_t kPoints = 7 * std::size(kTargets);
    TheorySource FSource;
    std::unique_ptr<TErrorRateForm> FWindow;
};

TEST_F(ErrorRateWindow, StartDrawsEachPointAsItComesWhileTheProgressBarFollows)
{
    EXPECT_EQ(FWindow->FromField->value(), 6);
    EXPECT_EQ(FWindow->ToField->value(), 12);
    EXPECT_EQ(FWindow->StepField->value(), 1);
    struct Step {
        int progress;
        size_t points;
        bool onTheWindowsThread;
    };
    std::vector<Step> steps;
    // valueChanged fires only when the value differs. A point is worth 1000 / 21, about 47.6, so
    // every point moves the bar, the first to 48. The lambda has no receiver object and runs in
    // whichever thread set the bar, which is what onTheWindowsThread records.
    QObject::connect(FWindow->ProgressBar, &QProgressBar::valueChanged, [&](int value) {
        steps.push_back({value, FWindow->Points().size(),
            QThread::currentThread() == QApplication::instance()->thread()});
    });
    Click(FWindow->StartButton);
    EXPECT_TRUE(FWindow->Measuring());
    EXPECT_FALSE(FWindow->StartButton->Widget()->isEnabled());
    EXPECT_TRUE(FWindow->StopButton->Widget()->isEnabled());
    ASSERT_TRUE(WaitUntilDone());

    ASSERT_EQ(steps.size(), kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        EXPECT_EQ(steps[i].points, i + 1) << "the chart took each point before its progress";
        EXPECT_EQ(steps[i].progress, std::lround(1000.0 * double(i + 1) / double(kPoints)));
        EXPECT_TRUE(steps[i].onTheWindowsThread);
    }
    EXPECT_EQ(FWindow->StatusLabel->Caption(), "Done: 21 points.");
    EXPECT_TRUE(FWindow->StartButton->Widget()->isEnabled());
    EXPECT_FALSE(FWindow->StopButton->Widget()->isEnabled());
    ErrorRateChart& chart = FWindow->Chart();
    EXPECT_EQ(FWindow->ChartView->chart(), &chart);
    EXPECT_EQ(chart.title(), "Ideal channel");
    for (const PartialResponseTarget target : kTargets) {
        ASSERT_NE(chart.Measured(target), nullptr);
        // A point may be drawn as measured or as an upper bound; whichever it is, the two series
        // together hold the target's 7 SNRs.
        EXPECT_EQ(chart.Measured(target)->count() + chart.UpperBounds(target)->count(), 7);
        EXPECT_NE(chart.Theory(target), nullptr);
    }
    EXPECT_EQ(chart.Points()[3].snrDb, 9);
    EXPECT_EQ(chart.Points()[3].ber, TheorySource::Point(kTargets[0], 9).ber);
}

TEST_F(ErrorRateWindow, StopEndsTheMeasurementAndKeepsThePointsFinished)
{
    FSource.pauseAfter = 4;
    Click(FWindow->StartButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->Points().size() == 4; }, 10000));
    // The fourth point's progress follows the point itself, so the bar is waited for separately: 4
    // of 21 is 190 in a thousand.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return FWindow->ProgressBar->value() == std::lround(1000.0 * 4 / kPoints); }, 10000));
    Click(FWindow->StopButton);
    EXPECT_FALSE(FWindow->Measuring());
    // Gives any report still queued time to arrive; none may add a point or change the status.
    QTest::qWait(100);
    EXPECT_EQ(FWindow->Points().size(), 4u);
    EXPECT_EQ(FWindow->StatusLabel->Caption(), "Stopped: 4 points.");
    EXPECT_TRUE(FWindow->StartButton->Widget()->isEnabled());
    EXPECT_TRUE(FWindow->FromField->isEnabled());

    // Started again, it measures afresh: the stopped sweep's points are gone.
    FSource.pauseAfter = std::numeric_limits<size_t>::max();
    // Now 6, 7 and 8 dB, so 9 points; had the 4 old ones stayed there would be 13.
    FWindow->ToField->setValue(8);
    Click(FWindow->StartButton);
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(FWindow->Points().size(), 3 * std::size(kTargets));
    EXPECT_EQ(FSource.starts, 2);
    EXPECT_EQ(FWindow->ProgressBar->value(), 1000);
}

TEST_F(ErrorRateWindow, ASweepItCannotMeasureIsNamedAndNotStarted)
{
    FWindow->FromField->setValue(12);
    FWindow->ToField->setValue(6);
    Click(FWindow->StartButton);
    EXPECT_EQ(FWindow->StatusLabel->Caption(), "From must be below To.");
    EXPECT_FALSE(FWindow->Measuring());
    EXPECT_EQ(FSource.starts, 0);
}

TEST_F(ErrorRateWindow, SavePlotWritesAPngAndExportCsvTheRows)
{
    Click(FWindow->StartButton);
    ASSERT_TRUE(WaitUntilDone());

    // The answer is arranged before the click that opens the dialog.
    AnswerNextDialog(QString::fromStdString(Path("rates.png")));
    Click(FWindow->SavePlotButton);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(Path("rates.png")), "PNG"));
    EXPECT_EQ(image.size(), QSize(800, 500));

    AnswerNextDialog(QString::fromStdString(Path("rates.csv")));
    Click(FWindow->ExportCsvButton);
    const std::string text = Read(Path("rates.csv"));
    EXPECT_EQ(text, ErrorRateCsv(FWindow->Points()));
    EXPECT_EQ(text.rfind(error_rate::ErrorRateCsvHeader(), 0), 0u);
    // One line for the header and one for each of the 21 points.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), long(kPoints) + 1);
    // The leading newline ties the match to the start of a row.
    EXPECT_NE(text.find("\nepr4,ideal,0,0,0,9,0,1000000,"), std::string::npos) << text;
}

// The CSV comes from the caller when it gives its own.
class ErrorRateWindowCsv : public ScratchFolderTest {};

TEST_F(ErrorRateWindowCsv, TheCallersTextWhenItGivesOne)
{
    TheorySource source;
    TErrorRateForm window(nullptr, source,
        {.channelCaption = "Ideal channel",
            .sweep = {6, 8, 1},
            .csv = [](std::span<const ErrorRatePoint> points) {
                return "points: " + std::to_string(points.size()) + "\n";
            }});
    // Started by a direct call, since this window is not shown for clicking.
    window.StartMeasuring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Measuring(); }, 10000));
    const std::string name = Path("own.csv");
    std::string error;
    ASSERT_TRUE(window.ExportCsv(name, error)) << error;
    EXPECT_EQ(Read(name), "points: 9\n");
}

}  // namespace
