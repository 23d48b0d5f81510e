// The error-rate window over the channel experiment, as the picture menu
// opens it: for the channel chosen, its first SNRs from the theory, the
// points arriving while the eye goes on animating on the processor the
// workers leave it, Stop at the next block, and the same CSV bytes as the
// command line's for the same points.
#include "instrument/default_sweep.h"
#include "instrument/error_rate_window.h"
#include "instrument/experiment_source.h"
#include "modes/error_rate_run.h"
#include "plots/error_rate_chart.h"
#include "plots/error_rate_csv.h"
#include "tests/support/picture_menu_fixture.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QProgressBar>
#include <QTest>

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using namespace picture_menu_fixture;

class ErrorRateFromTheMenu : public PictureMenu {
protected:
    // Opens the window as a user does: the menu, then the item's mnemonic.
    TErrorRateForm* Open()
    {
        Choose({Qt::Key_R});
        return FMenu->ErrorRateWindow();
    }
};

TEST_F(ErrorRateFromTheMenu, OpensTheWindowForTheChannelChosen)
{
    TErrorRateForm* ideal = Open();
    ASSERT_NE(ideal, nullptr);
    EXPECT_TRUE(ideal->Visible());
    EXPECT_EQ(ideal->Chart().title(), "Ideal channel");
    EXPECT_EQ(ideal->FromField->value(), 2);
    EXPECT_EQ(ideal->ToField->value(), 16);
    EXPECT_EQ(ideal->StepField->value(), 1);
    const ExperimentSourceSettings& settings = FMenu->ErrorRateSource()->Settings();
    EXPECT_FALSE(settings.channel.lorentzian.has_value());
    EXPECT_EQ(settings.seed, FInstrument.SeedKey());
    EXPECT_EQ(settings.threads, 0u) << "the window's share of the processors";
    EXPECT_EQ(WindowThreads(), std::max(1u, error_rate::ProcessorCount() - 1));
    EXPECT_EQ(Open(), ideal) << "the same channel, the same window";

    FInstrument.SetChannel(LorentzianSettings{2.5, 21});
    FInstrument.jitter.percent = 5;
    TErrorRateForm* lorentzian = Open();
    ASSERT_NE(lorentzian, nullptr);
    EXPECT_EQ(lorentzian->Chart().title(), "Lorentzian channel, PW50/T = 2.5, 21 taps, jitter 5 %");
    const ErrorRateSweep sweep = DefaultSweep(LorentzianSettings{2.5, 21});
    EXPECT_EQ(lorentzian->FromField->value(), sweep.fromDb);
    EXPECT_EQ(lorentzian->ToField->value(), sweep.toDb);
    EXPECT_EQ(FMenu->ErrorRateSource()->Settings().channel.jitterPercent, 5);
    lorentzian->Close();
}

// A few blocks a point; the loop's event processing delivers the points
// while it draws.
TEST_F(ErrorRateFromTheMenu, PointsArriveWhileTheEyeAnimates)
{
    ExperimentSourceSettings settings;
    settings.seed = 7;
    settings.rule = {.maxErrors = 100, .maxBits = 4 * error_rate::kBlockBits};
    ExperimentSource source(settings);
    TErrorRateForm window(
        nullptr, source, {.channelCaption = "Ideal channel", .sweep = {8, 12, 2}, .csv = {}});
    window.Show();
    window.StartMeasuring();
    long framesWhileMeasuring = 0;
    size_t pointsDuringFrames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (window.Measuring() && std::chrono::steady_clock::now() < deadline) {
        const size_t before = window.Points().size();
        framesWhileMeasuring += Animate(100);
        pointsDuringFrames += window.Points().size() - before;
    }
    ASSERT_FALSE(window.Measuring());
    ASSERT_EQ(window.Points().size(), 9u);
    EXPECT_GT(framesWhileMeasuring, 0);
    EXPECT_EQ(pointsDuringFrames, 9u) << "every point arrived while the loop ran";
    EXPECT_EQ(window.ProgressBar->value(), window.ProgressBar->maximum());
    for (const ErrorRatePoint& point : window.Points())
        EXPECT_TRUE(point.errors >= 100 || point.bits >= settings.rule.maxBits) << point.snrDb;

    // The command line's CSV for the same points is the window's export.
    const std::string csv = FFolder.filePath("rates.csv").toStdString();
    ErrorRateOptions options;
    options.targets
        = {PartialResponseTarget::Pr4, PartialResponseTarget::Epr4, PartialResponseTarget::E2pr4};
    options.snrsDb = {8, 10, 12};
    options.seed = 7;
    options.rule = settings.rule;
    options.threads = 3;
    options.output = csv;
    std::ostringstream err;
    ASSERT_EQ(RunErrorRate(options, err, false), 0) << err.str();
    std::ifstream file(csv, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(written, ErrorRateCsv(window.Points()));
}

TEST_F(ErrorRateFromTheMenu, StopEndsTheMeasurementAtTheNextBlock)
{
    ExperimentSourceSettings settings;
    settings.rule = {.maxErrors = uint64_t{1} << 60, .maxBits = uint64_t{1} << 60};
    ExperimentSource source(settings);
    TErrorRateForm window(
        nullptr, source, {.channelCaption = "Ideal channel", .sweep = {30, 31, 1}, .csv = {}});
    window.Show();
    window.StartMeasuring();
    QTest::qWait(200);  // the workers well into the first point
    ASSERT_TRUE(window.Measuring());
    const auto asked = std::chrono::steady_clock::now();
    window.StopMeasuring();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    EXPECT_FALSE(window.Measuring());
    EXPECT_TRUE(window.Points().empty());
    EXPECT_EQ(window.StatusLabel->Caption(), "Stopped: 0 points.");
}

}  // namespace
