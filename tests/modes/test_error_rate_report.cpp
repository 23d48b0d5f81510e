// What an error-rate run writes, as a program calls it: a CSV file replaced
// with every line so far after each point, the plot of the points at the
// end, and outputs that can never be written refused up front.
#include "modes/error_rate_report.h"

#include "plots/error_rate_csv.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <QSvgRenderer>

namespace {

// Exercises the report against real files in a scratch folder, following its order of calls:
// Check, Begin, one Add for each point, then Finish. After each step the tests compare the CSV's
// whole text or the folder's listing, so a file that is late, early or left behind shows up. Files
// and Point build the settings and the measured points they need.
class ErrorRateReportFiles : public ScratchFolderTest {};

ErrorRateReportSettings Files(const std::string& output, const std::string& plot)
{
    ErrorRateReportSettings settings;
    settings.output = output;
    settings.plot = plot;
    return settings;
}

ErrorRatePoint Point(PartialResponseTarget target, double snr, uint64_t errors)
{
    return {.target = target,
        .snrDb = snr,
        .bits = 1'000'000,
        .errors = errors,
        .ber = double(errors) * 1e-6,
        .berLow = double(errors) * 0.8e-6,
        .berHigh = double(errors + 3) * 1.2e-6};
}

TEST_F(ErrorRateReportFiles, TheFileHoldsEveryPointSoFarAndThePlotTheirDrawing)
{
    ErrorRateReport report({.output = Path("rates.csv"),
        .plot = Path("rates.svg"),
        .title = "Ideal channel",
        .abscissa = ErrorRateAbscissa::SnrDb,
        .span = {{6, 8}}});
    std::string error;
    ASSERT_TRUE(report.Check(error)) << error;
    ASSERT_TRUE(report.Begin(error)) << error;
    EXPECT_EQ(Read(Path("rates.csv")), error_rate::ErrorRateCsvHeader());
    const ErrorRatePoint points[] = {Point(PartialResponseTarget::Pr4, 6, 900),
        Point(PartialResponseTarget::Pr4, 8, 40), Point(PartialResponseTarget::Epr4, 6, 700)};
    for (size_t i = 0; i < std::size(points); ++i) {
        ASSERT_TRUE(report.Add(points[i], error)) << error;
        // The whole file is compared with the first i + 1 points, so a lost earlier line fails as
        // surely as a missing new one.
        EXPECT_EQ(Read(Path("rates.csv")), ErrorRateCsv(std::span(points, i + 1)));
    }
    EXPECT_EQ(Contents(), std::set<std::string>{"rates.csv"}) << "the plot comes at the end";
    ASSERT_TRUE(report.Finish(error)) << error;
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString(Path("rates.svg"))).isValid());
    EXPECT_EQ(Contents(), (std::set<std::string>{"rates.csv", "rates.svg"}));
}

TEST_F(ErrorRateReportFiles, AnOutputThatCanNeverBeWrittenIsRefusedUpFront)
{
    std::string error;
    EXPECT_FALSE(ErrorRateReport(Files(Path("missing/rates.csv"), "")).Check(error));
    EXPECT_EQ(error.rfind("cannot write '" + Path("missing/rates.csv") + "': ", 0), 0u) << error;
    EXPECT_FALSE(ErrorRateReport(Files(Path("rates.csv"), Path("missing/r.png"))).Check(error));
    EXPECT_NE(error.find("missing/r.png"), std::string::npos) << error;
    // Check by itself leaves nothing behind, not even the CSV whose own path could be written.
    EXPECT_EQ(Contents(), std::set<std::string>{});
}

}  // namespace
