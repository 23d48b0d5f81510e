// error_rate_chart.cpp - the series and axes of an error-rate chart.
#include "plots/error_rate_chart.h"

#include "plots/error_rate_theory.h"

#include <QCategoryAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QScatterSeries>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace {

constexpr double kBoundMarkerSize = 12;
constexpr int kTheorySamples = 240;
constexpr double kDecadeSlack = 1e-9;
// Before any point the rates span what a sweep is usually asked for.
constexpr double kEmptyRateFrom = 1e-6, kEmptyRateTo = 1e-1;
constexpr double kEmptySnrFrom = 0, kEmptySnrTo = 20;
constexpr double kBathtubFrom = -0.5, kBathtubTo = 0.5;

size_t IndexOf(PartialResponseTarget target)
{
    return static_cast<size_t>(target);
}

// A shape of its own for each target, so that points of two targets that
// fall together both show, in any colours (PR4's and EPR4's estimates are
// one line): PR4 a ring around EPR4's small square, E2PR4 a diamond.
void StyleMarkers(QScatterSeries& series, PartialResponseTarget target)
{
    const QColor colour = ErrorRateChart::TargetColour(target);
    series.setColor(colour);
    series.setBorderColor(colour.darker(130));
    switch (target) {
    case PartialResponseTarget::Pr4:
        series.setMarkerShape(QScatterSeries::MarkerShapeCircle);
        series.setMarkerSize(11);
        series.setBrush(QBrush(colour, Qt::NoBrush));
        series.setPen(QPen(colour, 2));
        return;
    case PartialResponseTarget::Epr4:
        series.setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        series.setMarkerSize(7);
        return;
    case PartialResponseTarget::E2pr4:
        break;
    }
    series.setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    series.setMarkerSize(10);
}

// A downward triangle: the rate lies below the marker.
QImage DownwardTriangle(const QColor& colour)
{
    const int size = 2 * static_cast<int>(kBoundMarkerSize);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(130), 2));
    painter.setBrush(colour);
    const double s = size;
    painter.drawPolygon(QPolygonF({{0.1 * s, 0.15 * s}, {0.9 * s, 0.15 * s}, {0.5 * s, 0.9 * s}}));
    return image;
}

// A tick interval of 1, 2 or 5 times a power of ten giving at most ten
// intervals over span.
double TickInterval(double span)
{
    const double decade = std::pow(10.0, std::floor(std::log10(span / 10)));
    for (const double step : {1.0, 2.0, 5.0, 10.0})
        if (span / (step * decade) <= 10)
            return step * decade;
    return 10 * decade;
}

// The decades around the points' intervals: from the one at or below the
// lowest bound to the one at or above the highest (at most 1). A point
// without errors reaches down no further than its upper bound.
std::pair<double, double> RateDecades(const std::vector<ErrorRatePoint>& points)
{
    double low = std::numeric_limits<double>::infinity(), high = 0;
    for (const ErrorRatePoint& p : points) {
        if (!(p.berHigh > 0))
            continue;
        high = std::max(high, p.berHigh);
        low = std::min(low, p.errors > 0 && p.berLow > 0 ? p.berLow : p.berHigh);
    }
    if (high == 0)
        return {kEmptyRateFrom, kEmptyRateTo};
    // The slack keeps an exact power of ten on its own decade.
    const double top = std::min(0.0, std::ceil(std::log10(high) - 1e-9));
    const double bottom = std::min(top - 1, std::floor(std::log10(low) + 1e-9));
    return {std::pow(10.0, bottom), std::pow(10.0, top)};
}

}  // namespace

ErrorRateChart::ErrorRateChart(ErrorRateAbscissa abscissa)
    : FAbscissa(abscissa), FXAxis(new QCategoryAxis), FRateAxis(new QLogValueAxis)
{
    FXAxis->setTitleText(
        abscissa == ErrorRateAbscissa::SnrDb ? "SNR (dB)" : "sampling phase (bit periods)");
    FXAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    FRateAxis->setTitleText("bit-error rate");
    FRateAxis->setBase(10);
    FRateAxis->setLabelFormat("%.0e");
    FRateAxis->setMinorTickCount(8);
    FRateAxis->setMinorGridLinePen(QPen(QColor(0xee, 0xee, 0xee), 1));
    addAxis(FXAxis, Qt::AlignBottom);
    addAxis(FRateAxis, Qt::AlignLeft);
    legend()->setAlignment(Qt::AlignBottom);
    legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    FitAxes();
}

void ErrorRateChart::SetXSpan(double from, double to)
{
    assert(from < to);
    FSpanSet = true;
    FSpanFrom = from;
    FSpanTo = to;
    FitAxes();
}

void ErrorRateChart::AddPoint(const ErrorRatePoint& point)
{
    FPoints.push_back(point);
    TargetSeries& series = SeriesOf(point);
    const double x = X(point);
    if (point.errors == 0) {
        series.upperBounds->append(x, point.berHigh);
    } else {
        AddErrorBar(series, point, x);
        series.measured->append(x, point.ber);
    }
    FitAxes();
}

void ErrorRateChart::AddPoints(std::span<const ErrorRatePoint> points)
{
    for (const ErrorRatePoint& point : points)
        AddPoint(point);
}

void ErrorRateChart::ClearPoints()
{
    removeAllSeries();
    FSeries = {};
    FPoints.clear();
    FitAxes();
}

QScatterSeries* ErrorRateChart::Measured(PartialResponseTarget target) const
{
    return FSeries[IndexOf(target)].measured;
}

QScatterSeries* ErrorRateChart::UpperBounds(PartialResponseTarget target) const
{
    return FSeries[IndexOf(target)].upperBounds;
}

QLineSeries* ErrorRateChart::Theory(PartialResponseTarget target) const
{
    return FSeries[IndexOf(target)].theory;
}

std::span<QLineSeries* const> ErrorRateChart::ErrorBars(PartialResponseTarget target) const
{
    return FSeries[IndexOf(target)].errorBars;
}

QColor ErrorRateChart::TargetColour(PartialResponseTarget target)
{
    switch (target) {
    case PartialResponseTarget::Pr4:
        return QColor(0x1f, 0x77, 0xb4);
    case PartialResponseTarget::Epr4:
        return QColor(0x2c, 0xa0, 0x2c);
    case PartialResponseTarget::E2pr4:
        break;
    }
    return QColor(0xd6, 0x27, 0x28);
}

// The target's series, made with its first point: the markers first, so
// that the legend lists each target's points before its theory.
ErrorRateChart::TargetSeries& ErrorRateChart::SeriesOf(const ErrorRatePoint& point)
{
    TargetSeries& series = FSeries[IndexOf(point.target)];
    const QColor colour = TargetColour(point.target);
    const QString caption = QString::fromUtf8(Target(point.target).caption);
    if (!series.measured) {
        series.measured = new QScatterSeries;
        series.measured->setName(caption);
        StyleMarkers(*series.measured, point.target);
        Attach(series.measured, true);
        series.upperBounds = new QScatterSeries;
        series.upperBounds->setName(caption + " (no errors: upper bound)");
        series.upperBounds->setMarkerSize(kBoundMarkerSize);
        series.upperBounds->setLightMarker(DownwardTriangle(colour));
        Attach(series.upperBounds, false);
    }
    if (!series.theory && point.channel == ErrorRateChannel::Ideal
        && FAbscissa == ErrorRateAbscissa::SnrDb) {
        series.theory = new QLineSeries;
        series.theory->setName(caption + " theory");
        QPen pen(colour, 1.5, Qt::DashLine);
        series.theory->setPen(pen);
        Attach(series.theory, true);
        DrawTheory(point.target);
    }
    return series;
}

void ErrorRateChart::Attach(QAbstractSeries* series, bool inLegend)
{
    addSeries(series);
    series->attachAxis(FXAxis);
    series->attachAxis(FRateAxis);
    if (!inLegend)
        for (QLegendMarker* marker : legend()->markers(series))
            marker->setVisible(false);
}

void ErrorRateChart::AddErrorBar(TargetSeries& series, const ErrorRatePoint& point, double x)
{
    auto* bar = new QLineSeries;
    bar->setPen(QPen(TargetColour(point.target), 1.5));
    // A lower bound of 0 would have no place on the axis; it is clipped
    // at the bottom like any bound below the axis.
    bar->append(x, std::max(point.berLow, std::numeric_limits<double>::min()));
    bar->append(x, point.berHigh);
    Attach(bar, false);
    series.errorBars.push_back(bar);
}

void ErrorRateChart::FitAxes()
{
    double from = FSpanFrom, to = FSpanTo;
    if (!FSpanSet) {
        const bool snr = FAbscissa == ErrorRateAbscissa::SnrDb;
        from = snr ? kEmptySnrFrom : kBathtubFrom;
        to = snr ? kEmptySnrTo : kBathtubTo;
        if (!FPoints.empty() && snr)
            from = to = X(FPoints.front());
        for (const ErrorRatePoint& p : FPoints) {
            from = std::min(from, X(p));
            to = std::max(to, X(p));
        }
        if (from == to) {
            from -= 1;
            to += 1;
        }
    }
    LabelX(from, to);
    // A hair beyond the decades at both ends: the axis places its ticks by
    // rounding the logarithms up, and log(0.01) / log(10) is a shade above
    // -2, which would lose the bottom tick and its label.
    const auto [low, high] = RateDecades(FPoints);
    FRateAxis->setRange(low * (1 - kDecadeSlack), high * (1 + kDecadeSlack));
    for (const TargetInfo& info : Targets())
        if (Theory(info.target))
            DrawTheory(info.target);
}

// The labels stand on round values, each printed from its own multiple of
// the interval: stepping from the axis's end would print the error its sum
// gathers ("-2.77556e-17" for 0).
void ErrorRateChart::LabelX(double from, double to)
{
    const double interval = TickInterval(to - from);
    const double margin = 0.04 * (to - from);
    for (const QString& label : FXAxis->categoriesLabels())
        FXAxis->remove(label);
    FXAxis->setRange(from - margin, to + margin);
    FXAxis->setStartValue(from - margin);
    const auto first = static_cast<long>(std::ceil(from / interval - 1e-9));
    for (long k = first; double(k) * interval <= to + 1e-9 * interval; ++k) {
        const double value = double(k) * interval;
        FXAxis->append(QString::asprintf("%g", value), value);
    }
}

// Sampled across the abscissa until it leaves the axis at the bottom.
void ErrorRateChart::DrawTheory(PartialResponseTarget target)
{
    const double from = FXAxis->min(), to = FXAxis->max();
    const double floor = FRateAxis->min() / 10;
    QList<QPointF> line;
    for (int i = 0; i <= kTheorySamples; ++i) {
        const double snr = from + (to - from) * i / kTheorySamples;
        const double rate = TheoreticalErrorRate(target, snr);
        line.append({snr, std::max(rate, floor)});
        if (rate < floor)
            break;
    }
    Theory(target)->replace(line);
}

double ErrorRateChart::X(const ErrorRatePoint& point) const
{
    return FAbscissa == ErrorRateAbscissa::SnrDb ? point.snrDb : point.phase;
}
