// The error-rate chart: decades on a log axis that follow the points, one
// legend entry and colour per target, each point's interval as its error
// bar (a point without errors its upper bound), and the theory dashed
// beside the points of the ideal channel only.
#include "plots/error_rate_chart.h"

#include "plots/error_rate_theory.h"

#include <gtest/gtest.h>

#include <QCategoryAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>

#include <cmath>
#include <set>

namespace {

using enum PartialResponseTarget;

// Builds a point of a million bits whose error count is the rate times the bits, rounded: 1e-3
// gives 1000 errors and an interval of 8e-4 to 1.25e-3. The interval is made up of fixed factors,
// so tests can tell its ends from the rate. A count that rounds to 0 gives a lower end of 0 and an
// upper bound of 3.7e-6.
ErrorRatePoint Point(PartialResponseTarget target, double snrDb, double ber,
    ErrorRateChannel channel = ErrorRateChannel::Ideal)
{
    const uint64_t bits = 1'000'000;
    const auto errors = static_cast<uint64_t>(std::llround(ber * double(bits)));
    return {.target = target,
        .channel = channel,
        .snrDb = snrDb,
        .bits = bits,
        .errors = errors,
        .ber = ber,
        .berLow = errors ? ber * 0.8 : 0,
        .berHigh = errors ? ber * 1.25 : 3.7e-6};
}

// The legend's entries as a scene lays the chart out.
std::vector<QString> VisibleLegend(ErrorRateChart& chart)
{
    // The legend gets its final entries when the chart is laid out, so the chart goes into a
    // scene, is given a size and has its layout activated before the markers are read.
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.resize(800, 500);
    chart.layout()->activate();
    std::vector<QString> names;
    for (QLegendMarker* marker : chart.legend()->markers())
        if (marker->isVisible())
            names.push_back(marker->label());
    // A scene deletes the items it still holds when it is destroyed. The callers' charts are local
    // variables, so the chart has to be taken out before this scene goes out of scope.
    scene.removeItem(&chart);
    return names;
}

TEST(ErrorRateChart, TheRateAxisIsLogarithmicInTheDecadesThePointsReach)
{
    ErrorRateChart chart(ErrorRateAbscissa::SnrDb);
    EXPECT_EQ(chart.axes(Qt::Vertical).size(), 1);
    QLogValueAxis* axis = chart.RateAxis();
    EXPECT_EQ(chart.axes(Qt::Vertical).front(), axis);
    EXPECT_EQ(axis->base(), 10);
    EXPECT_EQ(axis->labelFormat(), "%.0e") << "labels 1e-01, 1e-02, ...";
    struct Case {
        ErrorRatePoint point;
        double from, to;
    };
    // Each point widens the range to the decades its interval reaches; one
    // with no errors reaches down to its upper bound only.
    for (const Case& c :
        {Case{Point(Pr4, 6, 0.02), 1e-2, 1e-1}, Case{Point(Pr4, 8, 3e-4), 1e-4, 1e-1},
            Case{Point(Pr4, 10, 0), 1e-6, 1e-1}, Case{Point(Epr4, 4, 0.3), 1e-6, 1}}) {
        // The chart keeps the earlier points, so each case states the range of all points so far.
        // The intervals are 0.016 to 0.025, then 2.4e-4 to 3.75e-4, then the bound 3.7e-6, then
        // 0.24 to 0.375. The last one raises the top from 0.1 to 1 and leaves the bottom at 1e-6.
        chart.AddPoint(c.point);
        // The tolerance scales with the expected bound; a fixed one fit for 0.1 would accept
        // nearly anything at 1e-6.
        EXPECT_NEAR(axis->min(), c.from, 1e-6 * c.from) << c.point.ber;
        EXPECT_NEAR(axis->max(), c.to, 1e-6 * c.to) << c.point.ber;
        // A range of 1e-2 to 1e-1 is one decade and has two ticks; 1e-6 to 1 has seven. Rounding
        // takes out the small error of the logarithm.
        EXPECT_EQ(axis->tickCount(), std::lround(std::log10(c.to / c.from)) + 1) << "one a decade";
    }
    chart.ClearPoints();
    EXPECT_TRUE(chart.series().empty());
    // With no points left the axis must still have a range of some width.
    EXPECT_LT(axis->min(), axis->max());
}

TEST(ErrorRateChart, OneSeriesAndColourPerTargetWithAnErrorBarPerPoint)
{
    ErrorRateChart chart(ErrorRateAbscissa::SnrDb);
    // The targets alternate with E2PR4 first, so PR4's points stand at the odd places 1, 3 and 5
    // of Points(), which the loop below reads as 2 * i + 1. The legend is expected in this order
    // of arrival too.
    for (const double snr : {8.0, 10.0, 12.0}) {
        chart.AddPoint(Point(E2pr4, snr, 1e-2 / snr, ErrorRateChannel::Lorentzian));
        chart.AddPoint(Point(Pr4, snr, 1e-3 / snr, ErrorRateChannel::Lorentzian));
    }
    // Without errors this point belongs to the upper bounds, so PR4's measured series still counts
    // three points below.
    chart.AddPoint(Point(Pr4, 14, 0, ErrorRateChannel::Lorentzian));
    EXPECT_EQ(VisibleLegend(chart), (std::vector<QString>{"E2PR4", "PR4"}));
    // A target that got no point has no series at all, not an empty one.
    EXPECT_EQ(chart.Measured(Epr4), nullptr);
    ASSERT_NE(chart.Measured(Pr4), nullptr);
    ASSERT_NE(chart.Measured(E2pr4), nullptr);
    EXPECT_NE(chart.Measured(Pr4)->color(), chart.Measured(E2pr4)->color());

    EXPECT_EQ(chart.Measured(Pr4)->count(), 3);
    ASSERT_EQ(chart.ErrorBars(Pr4).size(), 3u) << "none for the point without errors";
    for (int i = 0; i < 3; ++i) {
        const ErrorRatePoint& point = chart.Points()[size_t(2 * i + 1)];
        EXPECT_EQ(chart.Measured(Pr4)->at(i), QPointF(point.snrDb, point.ber));
        const QLineSeries* bar = chart.ErrorBars(Pr4)[size_t(i)];
        ASSERT_EQ(bar->count(), 2);
        EXPECT_EQ(bar->at(0), QPointF(point.snrDb, point.berLow));
        EXPECT_EQ(bar->at(1), QPointF(point.snrDb, point.berHigh));
        EXPECT_EQ(bar->color(), chart.Measured(Pr4)->color());
    }
    ASSERT_EQ(chart.UpperBounds(Pr4)->count(), 1);
    EXPECT_EQ(chart.UpperBounds(Pr4)->at(0), QPointF(14, 3.7e-6));
    // Two attached axes are the abscissa and the rate axis; error bars and upper bounds need both
    // as much as the measured points do, or they would not line up with them.
    for (QAbstractSeries* series : chart.series())
        EXPECT_EQ(series->attachedAxes().size(), 2);
}

// On the ideal channel each target's theory line, dashed in its colour,
// follows Q(d_min / 2 sigma) across the axis; the Lorentzian channel and a
// bathtub have none.
TEST(ErrorRateChart, TheTheoryIsDashedBesideTheIdealChannelsPointsOnly)
{
    // The points are put on the theory itself, so the range of the rate axis comes from the same
    // function as the dashed lines.
    ErrorRateChart ideal(ErrorRateAbscissa::SnrDb);
    for (const PartialResponseTarget target : {Pr4, Epr4, E2pr4})
        for (const double snr : {6.0, 9.0, 12.0})
            ideal.AddPoint(Point(target, snr, TheoreticalErrorRate(target, snr)));
    EXPECT_EQ(VisibleLegend(ideal),
        (std::vector<QString>{
            "PR4", "PR4 theory", "EPR4", "EPR4 theory", "E2PR4", "E2PR4 theory"}));
    for (const PartialResponseTarget target : {Pr4, Epr4, E2pr4}) {
        const QLineSeries* theory = ideal.Theory(target);
        ASSERT_NE(theory, nullptr);
        EXPECT_EQ(theory->pen().style(), Qt::DashLine);
        EXPECT_EQ(theory->color(), ideal.Measured(target)->color());
        ASSERT_GT(theory->count(), 10);
        EXPECT_DOUBLE_EQ(theory->at(0).x(), ideal.XAxis()->min());
        // The expected rate has a floor a decade under the axis: with its bottom at 1e-6, a
        // theoretical rate of 1e-9 is expected as 1e-7.
        for (const QPointF& p : theory->points())
            EXPECT_DOUBLE_EQ(
                p.y(), std::max(TheoreticalErrorRate(target, p.x()), ideal.RateAxis()->min() / 10));
        const QPointF last = theory->points().back();
        EXPECT_TRUE(last.x() == ideal.XAxis()->max() || last.y() < ideal.RateAxis()->min())
            << "across the axis, or out at its bottom";
    }
    // Error bars are line series as well, so the pen's style tells them from the theory. Scatter
    // series fail the cast and are passed over. Three dashed lines make one per target.
    int dashed = 0;
    for (QAbstractSeries* series : ideal.series())
        if (auto* line = qobject_cast<QLineSeries*>(series))
            dashed += line->pen().style() == Qt::DashLine;
    EXPECT_EQ(dashed, 3);

    ErrorRateChart lorentzian(ErrorRateAbscissa::SnrDb);
    // Each chart rules out the theory for one reason alone: the first has an SNR axis but
    // Lorentzian points, while this one gets points of the ideal channel but has the phase as its
    // abscissa.
    ErrorRateChart bathtub(ErrorRateAbscissa::Phase);
    for (const PartialResponseTarget target : {Pr4, Epr4, E2pr4}) {
        lorentzian.AddPoint(Point(target, 9, 1e-3, ErrorRateChannel::Lorentzian));
        ErrorRatePoint phased = Point(target, 9, 1e-3);
        phased.phase = -0.2;
        bathtub.AddPoint(phased);
    }
    for (ErrorRateChart* chart : {&lorentzian, &bathtub}) {
        EXPECT_EQ(VisibleLegend(*chart), (std::vector<QString>{"PR4", "EPR4", "E2PR4"}));
        for (QAbstractSeries* series : chart->series())
            if (auto* line = qobject_cast<QLineSeries*>(series)) {
                // The lines that remain on these charts are error bars, drawn solid.
                EXPECT_EQ(line->pen().style(), Qt::SolidLine);
            }
        for (const PartialResponseTarget target : {Pr4, Epr4, E2pr4})
            EXPECT_EQ(chart->Theory(target), nullptr);
    }
    EXPECT_EQ(bathtub.Measured(Pr4)->at(0).x(), -0.2) << "a bathtub's abscissa is the phase";
}

// The abscissa follows the points, or holds the span it was given.
TEST(ErrorRateChart, TheAbscissaFollowsThePointsOrHoldsItsSpan)
{
    ErrorRateChart chart(ErrorRateAbscissa::SnrDb);
    chart.AddPoint(Point(Pr4, 8, 1e-2));
    chart.AddPoint(Point(Pr4, 11, 1e-3));
    // The points lie at 8 and 11 dB; the axis must leave a margin on both sides, but of less than
    // half a decibel.
    EXPECT_LT(chart.XAxis()->min(), 8);
    EXPECT_GT(chart.XAxis()->min(), 7.5);
    EXPECT_GT(chart.XAxis()->max(), 11);
    EXPECT_LT(chart.XAxis()->max(), 11.5);

    chart.SetXSpan(6, 16);
    // The ends are kept as the axis reports them, margin included, so that the next point can be
    // checked to move neither of them.
    const double from = chart.XAxis()->min(), to = chart.XAxis()->max();
    EXPECT_LT(from, 6);
    EXPECT_GT(to, 16);
    chart.AddPoint(Point(Pr4, 12, 1e-4));
    EXPECT_EQ(chart.XAxis()->min(), from);
    EXPECT_EQ(chart.XAxis()->max(), to);
    EXPECT_EQ(chart.XAxis()->titleText(), "SNR (dB)");
    // One label per whole decibel, both ends of the span included and none in the margins.
    EXPECT_EQ(chart.XAxis()->categoriesLabels(),
        QStringList({"6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}));
}

// A bathtub spans the bit period, labelled at tenths; 0 reads "0".
TEST(ErrorRateChart, ABathtubIsLabelledInTenthsOfABitPeriod)
{
    // No point is added here: the range and labels of a phase axis must be there from
    // construction.
    ErrorRateChart chart(ErrorRateAbscissa::Phase);
    EXPECT_EQ(chart.XAxis()->titleText(), "sampling phase (bit periods)");
    // Steps of a tenth summed in double need not land on 0 exactly, so the middle label is the one
    // most easily spoilt by rounding.
    EXPECT_EQ(chart.XAxis()->categoriesLabels(),
        QStringList(
            {"-0.5", "-0.4", "-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3", "0.4", "0.5"}));
    EXPECT_LT(chart.XAxis()->min(), -0.5);
    EXPECT_GT(chart.XAxis()->max(), 0.5);
}

}  // namespace
