// The experiment's files: the plot as a PNG that reads back as the chart
// drawn 800 x 500, or an SVG; any other name refused; and both the plot and
// the CSV refused, as every file is, where a named pipe stands.
#include "plots/error_rate_files.h"

#include "plots/error_rate_chart.h"
#include "plots/error_rate_theory.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSvgRenderer>

#include <sys/stat.h>

namespace {

// Gives each test a scratch folder and a chart of four E2PR4 points on their theoretical rates.
// The channel is left at its default, the ideal one.
class ErrorRateFiles : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        // The override replaces the base's SetUp, so the base has to be called for its own
        // preparation to happen.
        ScratchFolderTest::SetUp();
        for (const double snr : {6.0, 8.0, 10.0, 12.0}) {
            const double ber = TheoreticalErrorRate(PartialResponseTarget::E2pr4, snr);
            // The error count is not derived from the rate; being above zero, it makes these
            // measured points with error bars and not upper bounds.
            FChart.AddPoint({.target = PartialResponseTarget::E2pr4,
                .snrDb = snr,
                .bits = 100'000'000,
                .errors = 1000,
                .ber = ber,
                .berLow = ber * 0.9,
                .berHigh = ber * 1.1});
        }
    }

    ErrorRateChart FChart{ErrorRateAbscissa::SnrDb};
};

// The markers' fill is the target's colour exactly.
int PixelsOfColour(const QImage& image, QColor colour)
{
    int count = 0;
    // Pixels blended at smoothed edges differ from the exact colour and are not counted, so the
    // count is lower than the area drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

TEST_F(ErrorRateFiles, APngReadsBackAsTheChartDrawn)
{
    std::string error;
    ASSERT_TRUE(SavePlot(FChart, Path("rates.png"), error)) << error;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(Path("rates.png")), "PNG"));
    EXPECT_EQ(image.size(), QSize(kPlotWidth, kPlotHeight));
    EXPECT_GT(PixelsOfColour(image, ErrorRateChart::TargetColour(PartialResponseTarget::E2pr4)), 40)
        << "the four markers and the line are drawn";
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    // A scene that still held the chart would delete it on its own destruction, though the chart
    // is a member of this fixture.
    EXPECT_EQ(FChart.scene(), nullptr) << "the chart is left as it was given";

    // The ending is matched whatever its case.
    ASSERT_TRUE(SavePlot(FChart, Path("RATES.PNG"), error)) << error;
    EXPECT_EQ(Read(Path("RATES.PNG")), Read(Path("rates.png"))) << "the same chart, the same bytes";
}

TEST_F(ErrorRateFiles, AnSvgIsTheDrawingInVectors)
{
    std::string error;
    ASSERT_TRUE(SavePlot(FChart, Path("rates.svg"), error)) << error;
    const std::string text = Read(Path("rates.svg"));
    EXPECT_NE(text.find("<svg"), std::string::npos);
    QSvgRenderer svg(QString::fromStdString(Path("rates.svg")));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, kPlotWidth, kPlotHeight));
}

TEST_F(ErrorRateFiles, AnotherNameOrANamedPipeIsRefusedAndLeftAsItWas)
{
    // The last name shows that the final ending decides, not a .png further in.
    for (const char* name : {"rates.jpg", "rates", "rates.png.txt"}) {
        std::string error;
        EXPECT_FALSE(SavePlot(FChart, Path(name), error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(PlotFormatOf("a.Svg"), PlotFormat::Svg);
    EXPECT_EQ(PlotFormatOf("-"), std::nullopt);
    EXPECT_TRUE(Contents().empty());

    // Opening a pipe for writing waits until someone reads it, so a save that simply opened the
    // path would hang here.
    ASSERT_EQ(::mkfifo(Path("pipe.png").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(Path("pipe.csv").c_str(), 0644), 0);
    std::string error;
    EXPECT_FALSE(SavePlot(FChart, Path("pipe.png"), error));
    EXPECT_NE(error.find("pipe.png"), std::string::npos) << error;
    EXPECT_FALSE(SaveCsv("a,b\n", Path("pipe.csv"), error));
    struct stat info {};
    // A save that wrote elsewhere and renamed over the path would leave a regular file, so the
    // pipe's type is checked as well as its name.
    ASSERT_EQ(::stat(Path("pipe.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Contents(), (std::set<std::string>{"pipe.csv", "pipe.png"}));
}

TEST_F(ErrorRateFiles, TheCsvIsWrittenWhole)
{
    std::string error;
    // The old content is longer, so writing over it without truncating would leave its tail
    // behind.
    Put("rates.csv", "an older and much longer file than the new one\n");
    ASSERT_TRUE(SaveCsv("target,channel\npr4,ideal\n", Path("rates.csv"), error)) << error;
    EXPECT_EQ(Read(Path("rates.csv")), "target,channel\npr4,ideal\n");
}

}  // namespace
