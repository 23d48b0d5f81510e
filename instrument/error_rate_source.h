// error_rate_source.h - ErrorRateSource: what measures the curves the
// error-rate window draws, and the SNR sweep it is asked to measure.
//
// A sweep runs from fromDb to toDb in steps of stepDb: fromDb < toDb,
// stepDb > 0, at most kMostSweepPoints SNRs (to itself among them when the
// steps reach it, within the rounding of the sum).
//
// Start begins a measurement of the sweep and returns at once; the source
// measures on threads of its own and calls back from any of them:
// onPoint once for every finished point (of each target it measures, in any
// order), onProgress with the fraction of the whole work done (0 to 1, never
// falling), and onDone once after the last point. Stop ends a measurement:
// when it returns no callback of it runs any more or will, and onDone is
// not called. Both are called on the thread that made the window; Start is
// never called while a measurement runs, and Stop also when none does.
//
// Plain C++, no Qt.
#pragma once

#include "plots/error_rate_point.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr int kMostSweepPoints = 200;

struct ErrorRateSweep {
    double fromDb = 0;
    double toDb = 0;
    double stepDb = 1;
};

// The sweep's SNRs, lowest first: from + i step, as the decimals of from
// and step write it (6:7:0.1 gives 6.3, the double "6.3" reads as, not
// 6.300000000000001).
std::vector<double> SweepSnrsDb(const ErrorRateSweep& sweep);

// Why the sweep cannot be measured, in one line; empty when it can.
std::string SweepProblem(const ErrorRateSweep& sweep);

class ErrorRateSource {
public:
    using PointFinished = std::function<void(const ErrorRatePoint& point)>;
    using ProgressMade = std::function<void(double fraction)>;
    using SweepDone = std::function<void()>;

    virtual ~ErrorRateSource() = default;

    virtual void Start(const ErrorRateSweep& sweep, PointFinished onPoint, ProgressMade onProgress,
        SweepDone onDone)
        = 0;
    virtual void Stop() = 0;
};
