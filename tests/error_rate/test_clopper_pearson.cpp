// The Clopper-Pearson interval's bounds checked against their definition
// with a binomial sum written here (not Boost's incomplete beta function):
// at the low bound P(X >= k) = alpha / 2, at the high bound
// P(X <= k) = alpha / 2, with the closed forms at k = 0 and k = n.
#include "error_rate/clopper_pearson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using namespace error_rate;

// P(X <= k) for X binomial (n, p), summed term by term from j = 0 in long
// double: term 0 is (1 - p)^n, each next one the last times
// (n - j) / (j + 1) * p / (1 - p). Accurate to about 1e-16 for the
// k <= 300 and n p below a few hundred used here.
double AtMost(uint64_t k, uint64_t n, double p)
{
    const long double q = 1.0L - p;
    long double term
        = std::exp(static_cast<long double>(n) * std::log1p(-static_cast<long double>(p)));
    long double sum = term;
    for (uint64_t j = 0; j < k && j < n; ++j) {
        term *= static_cast<long double>(n - j) / static_cast<long double>(j + 1) * p / q;
        sum += term;
    }
    return static_cast<double>(sum);
}

struct Case {
    uint64_t errors, bits;
};

// The bounds are within a few units in the last place of the true
// quantiles, which moves these tail probabilities by well under 1e-9 of
// their value.
constexpr double kRelative = 1e-9;

TEST(ClopperPearson, BoundsHaveHalfTheMissedConfidenceInEachTail)
{
    const Case cases[] = {{0, 10}, {1, 10}, {5, 10}, {9, 10}, {10, 10}, {1, 1}, {3, 1000},
        {100, 1'000'000'000}, {0, 1'000'000'000}, {250, 1'000'000}};
    for (const double confidence : {0.95, 0.99}) {
        const double tail = (1 - confidence) / 2;
        for (const Case& c : cases) {
            const RateInterval ci = ClopperPearson(c.errors, c.bits, confidence);
            SCOPED_TRACE(
                testing::Message() << c.errors << " in " << c.bits << " at " << confidence);
            const double n = double(c.bits);
            if (c.errors == 0) {
                EXPECT_EQ(ci.low, 0.0);
                EXPECT_NEAR(ci.high, -std::expm1(std::log(tail) / n), kRelative * ci.high);
            } else {
                const double atLeast = 1 - AtMost(c.errors - 1, c.bits, ci.low);
                EXPECT_NEAR(atLeast, tail, kRelative * tail);
            }
            if (c.errors == c.bits) {
                EXPECT_EQ(ci.high, 1.0);
                EXPECT_NEAR(ci.low, std::pow(tail, 1 / n), kRelative * ci.low);
            } else {
                EXPECT_NEAR(AtMost(c.errors, c.bits, ci.high), tail, kRelative * tail);
            }
            const double rate = double(c.errors) / n;
            EXPECT_TRUE(ci.low <= rate && rate <= ci.high);
        }
    }
}

TEST(ClopperPearson, NoBitsGiveTheWholeRange)
{
    const RateInterval ci = ClopperPearson(0, 0);
    EXPECT_EQ(ci.low, 0.0);
    EXPECT_EQ(ci.high, 1.0);
}

}  // namespace
