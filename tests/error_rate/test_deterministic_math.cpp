// exp and log of our own against the C library's: within 3 units in the
// last place (ours are within 2 by their error analysis, glibc's within 1)
// over the ranges the Gaussian generator uses and beyond, and exact where
// the value is.
#include "error_rate/deterministic_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

using namespace error_rate;

// The distance in representable doubles between two finite positives.
int64_t UlpsApart(double a, double b)
{
    return std::abs(std::bit_cast<int64_t>(a) - std::bit_cast<int64_t>(b));
}

constexpr int64_t kUlps = 3;

TEST(DeterministicExp, IsWithinThreeUlpsOfTheLibrarys)
{
    const struct {
        double from, to;
    } ranges[] = {{-7.0, 0.0}, {-708.0, 709.0}, {-1e-6, 1e-6}};
    for (const auto& range : ranges) {
        constexpr int kPoints = 200'000;
        for (int i = 0; i <= kPoints; ++i) {
            const double x = range.from + (range.to - range.from) * i / kPoints;
            ASSERT_LE(UlpsApart(DeterministicExp(x), std::exp(x)), kUlps) << "x = " << x;
        }
    }
    EXPECT_EQ(DeterministicExp(0.0), 1.0);
}

TEST(DeterministicLog, IsWithinThreeUlpsOfTheLibrarys)
{
    // Across the whole normal range by factors, densely through (0, 1] where
    // the tail's uniforms lie, and right around 1.
    for (double x = 0x1p-1022; x < 0x1p1023; x *= 1.001) {
        // Relative error there: near 1 the logarithm is small, so compare
        // in units of its own last place.
        ASSERT_LE(UlpsApart(std::abs(DeterministicLog(x)), std::abs(std::log(x))), kUlps)
            << "x = " << x;
    }
    constexpr int kPoints = 1'000'000;
    for (int i = 1; i <= kPoints; ++i) {
        const double u = double(i) / kPoints;
        ASSERT_LE(UlpsApart(std::abs(DeterministicLog(u)), std::abs(std::log(u))), kUlps) << u;
        const double nearOne = 1.0 + (i - kPoints / 2) * 0x1p-40;
        ASSERT_LE(
            UlpsApart(std::abs(DeterministicLog(nearOne)), std::abs(std::log(nearOne))), kUlps)
            << nearOne;
    }
    EXPECT_EQ(DeterministicLog(1.0), 0.0);
}

}  // namespace
