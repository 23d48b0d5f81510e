// eye_opening.h - how far the eyes of the eye diagram are open (six for
// E2PR4, as below; a target with fewer levels has fewer, see the end).
//
// The signal is read at its sampling instants, the middle of each bit
// period: samples 205, 215, ..., 7205, all those that traces can show at
// their markers. Without noise each instant lies on one of the seven levels
// 3, 2, ..., -3, its ideal level. Eye k (1 to 6) lies between the levels
// 4 - k above and 3 - k below, around the threshold 3.5 - k.
//
// Height: the lowest sample at an instant whose ideal level is the upper
// one, minus the highest sample at an instant whose ideal level is the
// lower one; 1 without noise, negative once noise has closed the eye.
//
// Width, in bit periods: the time around the sampling instant during which
// the threshold is clear of every trace. A trace is the signal from half a
// bit period before an instant to half a bit period after it, between
// samples a straight line as it is drawn; one whose ideal level is above the
// threshold must stay above it, one below must stay below. The first
// crossing of the threshold before the instant and the first after it close
// the eye for that trace, and the width is the span from the latest of the
// early crossings to the earliest of the late ones: 1 at the most, 0 when
// some trace is on the wrong side at the instant itself.
//
// An eye whose two levels do not both occur at the instants has neither.
//
// Plain C++, no Qt.
#pragma once

#include <array>
#include <string>

struct EyeOpening {
    double height;  // in signal units; NaN when the eye does not occur
    double width;   // in bit periods; NaN likewise
};

constexpr int kEyeCount = 6;

// The eyes of a target whose levels run from -topLevel to topLevel (1 to 3):
// 2 * topLevel of them, eye k between the levels topLevel + 1 - k and
// topLevel - k, around the threshold topLevel + 0.5 - k. noiseless is the
// target's waveform without noise or jitter, which gives the ideal levels;
// signal is the waveform as drawn (with any noise, before the picture's
// limit). Both hold 8000 samples.
struct EyeOpenings {
    std::array<EyeOpening, kEyeCount> eyes{};
    int count = 0;
    const EyeOpening* begin() const { return eyes.data(); }
    const EyeOpening* end() const { return eyes.data() + count; }
    const EyeOpening& operator[](size_t k) const { return eyes[k]; }
};
EyeOpenings MeasureEyes(const float* signal, const float* noiseless, int topLevel);

// "eye K: height H width W", H and W with three decimals ("n/a" for an
// eye that does not occur); k counts from 1.
std::string DescribeEye(int k, const EyeOpening& eye);
