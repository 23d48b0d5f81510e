// branch_metric.h - the Viterbi detector's branch metric: the squared
// distance of a sample to a branch's noiseless value, as an integer.
//
// Samples and values are in the target's level units; the metric counts
// 1/4096 of a level squared:
//
//   BranchMetric(y * kSampleScale, value * kSampleScale)
//       = round(min((y - value)^2 * 4096, kMaxBranchMetric))
//
// rounded as the processor rounds (to the nearest, ties to even, unless a
// program changes the mode). kSampleScale is a power of two, so scaling is
// exact and the difference of the scaled numbers is the scaled difference.
//
// Why integers: sums of integers are exact, so the path metrics are the
// same numbers whichever kernel adds them and whatever common amount the
// detector takes off to keep them small, and a comparison of two paths is
// never decided by a rounding. The resolution, 1/4096 of a level squared,
// lies far below the metric differences that decide anything (the smallest
// error event's distance is 2 to 6 levels squared); the cap, (16 levels)^2,
// is met only by a sample 16 levels off a branch, and it bounds the spread
// of the path metrics (memory * cap) so that 32-bit metrics never overflow.
// A sample that is not a number, or infinite, meets the cap on every branch.
//
// The vector kernels compute the same thing lane by lane: the subtraction,
// the square and the cap as here, the rounding by the processor's
// conversion, which rounds in the same mode as the addition below.
#pragma once

#include <cstdint>

constexpr float kSampleScale = 64.0f;
constexpr float kMaxBranchMetric = 1048576.0f;  // 2^20

inline int32_t BranchMetric(float scaledSample, float scaledValue)
{
    const float difference = scaledSample - scaledValue;
    const float square = difference * difference;
    // Written as the vector minimum is defined, so that NaN gives the cap.
    const float capped = square < kMaxBranchMetric ? square : kMaxBranchMetric;
    // Adding 2^23 to a float in [0, 2^23] leaves no bits below the units;
    // taking it away again is exact.
    return static_cast<int32_t>((capped + 0x1p23f) - 0x1p23f);
}
