// error_rate_source.cpp - the SNRs of a sweep and its limits.
#include "instrument/error_rate_source.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The steps that fit, counted with a slack for the rounding of (to - from)
// / step, so that 6:16:0.1 reaches 16.
double StepsThatFit(const ErrorRateSweep& sweep)
{
    return std::floor((sweep.toDb - sweep.fromDb) / sweep.stepDb + 1e-9);
}

constexpr int kMostDecimals = 9;

// The decimals that write value in full (6.25: 2), within the rounding of
// its double; empty for none up to kMostDecimals.
std::optional<int> Decimals(double value)
{
    double scale = 1;
    for (int decimals = 0; decimals <= kMostDecimals; ++decimals, scale *= 10) {
        const double scaled = value * scale;
        if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, std::fabs(scaled)))
            return decimals;
    }
    return std::nullopt;
}

}  // namespace

std::vector<double> SweepSnrsDb(const ErrorRateSweep& sweep)
{
    assert(SweepProblem(sweep).empty());
    const auto count = static_cast<int>(StepsThatFit(sweep)) + 1;
    std::vector<double> snrs;
    snrs.reserve(static_cast<size_t>(count));
    // Each from its own multiple of the step, counted in whole units of the
    // last decimal that from and step write: 6 + 3 * 0.1 is then 63 / 10,
    // the double that reads as 6.3, not 6.300000000000001, and a running sum
    // gathers no rounding either.
    const std::optional<int> fromDecimals = Decimals(sweep.fromDb);
    const std::optional<int> stepDecimals = Decimals(sweep.stepDb);
    if (!fromDecimals || !stepDecimals) {
        for (int i = 0; i < count; ++i)
            snrs.push_back(sweep.fromDb + i * sweep.stepDb);
        return snrs;
    }
    const double scale = std::pow(10.0, std::max(*fromDecimals, *stepDecimals));
    const double from = std::round(sweep.fromDb * scale);
    const double step = std::round(sweep.stepDb * scale);
    for (int i = 0; i < count; ++i)
        snrs.push_back((from + i * step) / scale);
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
