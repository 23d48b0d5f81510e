// eye_opening.cpp - heights and widths of the eyes; see eye_opening.h.
#include "signal_models/eye_opening.h"

#include "main_window/simulation/channel_model.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr int kHalfBit = kSamplesPerBit / 2;
// The sampling instants of a trace lie half a bit period into each of its
// two bit periods.
constexpr int kFirstInstant = kFirstTraceStart + kHalfBit;
constexpr int kLastInstant = kLastTraceStart + kSamplesPerBit + kHalfBit;
constexpr int kTopLevel = 3;
constexpr double kNotThere = std::numeric_limits<double>::quiet_NaN();

int IdealLevel(float noiseless)
{
    return static_cast<int>(std::lround(noiseless));
}

// Where on the segment from sample a to sample b (one sample apart) the
// signal meets the threshold, as a fraction of the way from a.
double CrossingFraction(double a, double b, double threshold)
{
    return a == b ? 0.0 : (threshold - a) / (b - a);
}

// Narrows [left, right] (offsets in samples from the instant n) to the part
// in which the trace through n stays on its side of the threshold. above:
// the side is above. Returns false when the trace is on the wrong side at n.
bool NarrowByTrace(const float* s, int n, double threshold, bool above, double& left, double& right)
{
    const auto wrong = [&](int i) { return above ? s[i] <= threshold : s[i] >= threshold; };
    if (wrong(n))
        return false;
    for (int i = 1; i <= kHalfBit; ++i)
        if (wrong(n + i)) {
            right = std::min(right, i - 1 + CrossingFraction(s[n + i - 1], s[n + i], threshold));
            break;
        }
    for (int i = 1; i <= kHalfBit; ++i)
        if (wrong(n - i)) {
            left = std::max(left, -(i - 1 + CrossingFraction(s[n - i + 1], s[n - i], threshold)));
            break;
        }
    return true;
}

EyeOpening MeasureEye(int k, const float* signal, const float* noiseless, int topLevel = kTopLevel)
{
    const int upper = topLevel + 1 - k;
    const int lower = upper - 1;
    const double threshold = lower + 0.5;
    double lowestUpper = std::numeric_limits<double>::infinity();
    double highestLower = -std::numeric_limits<double>::infinity();
    double left = -kHalfBit, right = kHalfBit;
    bool open = true;
    for (int n = kFirstInstant; n <= kLastInstant; n += kSamplesPerBit) {
        const int level = IdealLevel(noiseless[n]);
        if (level == upper)
            lowestUpper = std::min(lowestUpper, static_cast<double>(signal[n]));
        if (level == lower)
            highestLower = std::max(highestLower, static_cast<double>(signal[n]));
        if (open)
            open = NarrowByTrace(signal, n, threshold, level >= upper, left, right);
    }
    if (std::isinf(lowestUpper) || std::isinf(highestLower))
        return {kNotThere, kNotThere};
    const double width = open ? std::max(0.0, right - left) / kSamplesPerBit : 0.0;
    return {lowestUpper - highestLower, width};
}

std::string Decimals(double v)
{
    if (std::isnan(v))
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

}  // namespace

EyeOpenings MeasureEyes(const float* signal, const float* noiseless, int topLevel)
{
    assert(topLevel >= 1 && 2 * topLevel <= kEyeCount);
    EyeOpenings eyes;
    eyes.count = 2 * topLevel;
    for (int k = 1; k <= eyes.count; ++k)
        eyes.eyes[static_cast<size_t>(k - 1)] = MeasureEye(k, signal, noiseless, topLevel);
    return eyes;
}

std::string DescribeEye(int k, const EyeOpening& eye)
{
    return "eye " + std::to_string(k) + ": height " + Decimals(eye.height) + " width "
        + Decimals(eye.width);
}
