// error_rate_chart.h - ErrorRateChart: the bit-error rates of an experiment
// as a Qt chart, growing a point at a time.
//
// The rate is on a logarithmic axis labelled at every decade (1e-01 down to
// 1e-0N), its range the decades the points' intervals reach; the abscissa
// is the SNR in dB, or for a bathtub the sampling phase in bit periods.
// Each target has its colour, its marker's shape and one legend entry for
// its points; each point is a marker at its rate with its 95 % interval as
// an error bar, and a point with no errors a downward triangle at its upper
// bound (the rate is somewhere below it). On the ideal channel an SNR chart draws beside
// every target's points the estimate Q(d_min / 2 sigma) (error_rate_theory.h)
// as a dashed line of the target's colour, with a legend entry of its own.
//
// The chart is a QChart: show it in a QChartView (which takes it), or save
// it (error_rate_files.h). Series appear in the order their targets' first
// points arrive.
#pragma once

#include "plots/error_rate_point.h"

#include <QChart>
#include <QColor>

#include <array>
#include <span>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;

enum class ErrorRateAbscissa {
    SnrDb,  // a sweep over the SNR
    Phase   // a bathtub: the sampling phase, in bit periods
};

class ErrorRateChart : public QChart {
public:
    explicit ErrorRateChart(ErrorRateAbscissa abscissa);

    // The abscissa spans from .. to (with a margin) whatever the points,
    // so that a sweep being measured does not move under its points;
    // without it the axis follows the points. from < to.
    void SetXSpan(double from, double to);

    void AddPoint(const ErrorRatePoint& point);
    void AddPoints(std::span<const ErrorRatePoint> points);
    // Back to no points; the span set stays.
    void ClearPoints();
    const std::vector<ErrorRatePoint>& Points() const { return FPoints; }

    ErrorRateAbscissa Abscissa() const { return FAbscissa; }
    QLogValueAxis* RateAxis() const { return FRateAxis; }
    // Labelled at round values, 1, 2 or 5 times a power of ten apart.
    QCategoryAxis* XAxis() const { return FXAxis; }
    // A target's series; null until it has a point (the theory: a point on
    // the ideal channel of an SNR chart). UpperBounds holds the points with
    // no errors, Measured the others.
    QScatterSeries* Measured(PartialResponseTarget target) const;
    QScatterSeries* UpperBounds(PartialResponseTarget target) const;
    QLineSeries* Theory(PartialResponseTarget target) const;
    // The error bars drawn for a target's points, one series each.
    std::span<QLineSeries* const> ErrorBars(PartialResponseTarget target) const;

    static QColor TargetColour(PartialResponseTarget target);

private:
    struct TargetSeries {
        QScatterSeries* measured = nullptr;
        QScatterSeries* upperBounds = nullptr;
        QLineSeries* theory = nullptr;
        std::vector<QLineSeries*> errorBars;
    };

    TargetSeries& SeriesOf(const ErrorRatePoint& point);
    void Attach(QAbstractSeries* series, bool inLegend);
    void AddErrorBar(TargetSeries& series, const ErrorRatePoint& point, double x);
    void FitAxes();
    void LabelX(double from, double to);
    void DrawTheory(PartialResponseTarget target);
    double X(const ErrorRatePoint& point) const;

    ErrorRateAbscissa FAbscissa;
    QCategoryAxis* FXAxis;
    QLogValueAxis* FRateAxis;
    std::array<TargetSeries, kTargetCount> FSeries;
    std::vector<ErrorRatePoint> FPoints;
    bool FSpanSet = false;
    double FSpanFrom = 0, FSpanTo = 0;
};
