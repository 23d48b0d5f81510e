// error_rate_source.cpp - the SNRs of a sweep and its limits.
#include "instrument/error_rate_source.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace {

// The steps that fit, counted with a slack for the rounding of (to - from)
// / step, so that 6:16:0.1 reaches 16.
double StepsThatFit(const ErrorRateSweep& sweep)
{
    return std::floor((sweep.toDb - sweep.fromDb) / sweep.stepDb + 1e-9);
}

}  // namespace

std::vector<double> SweepSnrsDb(const ErrorRateSweep& sweep)
{
    assert(SweepProblem(sweep).empty());
    const auto count = static_cast<int>(StepsThatFit(sweep)) + 1;
    std::vector<double> snrs;
    snrs.reserve(static_cast<size_t>(count));
    // Each from its own multiple of the step: a running sum would gather
    // the step's rounding into the SNRs shown.
    for (int i = 0; i < count; ++i)
        snrs.push_back(sweep.fromDb + i * sweep.stepDb);
    return snrs;
}

std::string SweepProblem(const ErrorRateSweep& sweep)
{
    if (!std::isfinite(sweep.fromDb) || !std::isfinite(sweep.toDb) || !std::isfinite(sweep.stepDb))
        return "The SNRs must be numbers.";
    if (!(sweep.fromDb < sweep.toDb))
        return "From must be below To.";
    if (!(sweep.stepDb > 0))
        return "Step must be above 0 dB.";
    if (const double steps = StepsThatFit(sweep); steps + 1 > kMostSweepPoints) {
        char line[96];
        std::snprintf(
            line, sizeof line, "%.0f SNRs are too many: at most %d.", steps + 1, kMostSweepPoints);
        return line;
    }
    return {};
}
