// deterministic_math.cpp - exp and log from the four operations.
//
// Both reduce their argument exactly (Cody and Waite's two-part ln 2, whose
// high part has 32 trailing zero bits, so k * ln2High is exact for the
// exponents there are) and evaluate a short series: exp's Taylor series to
// the 13th power on |r| <= ln 2 / 2 (truncation below 2^-57 of the value),
// log's 2 atanh(s) series to the 23rd power on |s| <= 3 - 2 sqrt(2) (below
// 2^-60). What is left is the rounding of the few last steps.
#include "error_rate/deterministic_math.h"

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace error_rate {

namespace {

constexpr double kLn2High = 0x1.62e42feep-1;        // 6.93147180369123816490e-01
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;   // ln 2 - kLn2High
constexpr double kLog2E = 0x1.71547652b82fep0;      // 1 / ln 2
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;  // sqrt(1/2)
constexpr int kExpTerms = 13;
constexpr int kLogTerms = 11;  // s^2/3 ... s^22/23

// 1/n!, n = 0 .. kExpTerms, each division rounded once at compile time.
constexpr auto kInverseFactorials = [] {
    std::array<double, kExpTerms + 1> c{};
    double factorial = 1.0;  // exact up to 13! < 2^53
    for (int n = 0; n <= kExpTerms; ++n) {
        if (n > 0)
            factorial *= n;
        c[static_cast<size_t>(n)] = 1.0 / factorial;
    }
    return c;
}();

// 1/(2n + 1), n = 1 .. kLogTerms.
constexpr auto kInverseOdds = [] {
    std::array<double, kLogTerms + 1> c{};
    for (int n = 1; n <= kLogTerms; ++n)
        c[static_cast<size_t>(n)] = 1.0 / (2 * n + 1);
    return c;
}();

// 2^k for a normal result.
double PowerOfTwo(int k)
{
    assert(k >= -1022 && k <= 1023);
    return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
}

// e^r for |r| <= ln 2 / 2, by Horner's rule on 1 + r + r^2/2! + ... + r^13/13!.
double ExpNearZero(double r)
{
    double sum = kInverseFactorials[kExpTerms];
    for (size_t n = kExpTerms; n-- > 0;)
        sum = sum * r + kInverseFactorials[n];
    return sum;
}

}  // namespace

double DeterministicExp(double x)
{
    assert(x >= -708.0 && x <= 709.0);
    const double scaled = x * kLog2E;
    const int k = static_cast<int>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    const double r = (x - k * kLn2High) - k * kLn2Low;
    // Halving keeps 2^k normal at the top of the range.
    if (k > 1022)
        return ExpNearZero(r) * PowerOfTwo(k - 1) * 2.0;
    return ExpNearZero(r) * PowerOfTwo(k);
}

double DeterministicLog(double x)
{
    assert(x >= 0x1p-1022 && std::isfinite(x));
    const auto bits = std::bit_cast<uint64_t>(x);
    int exponent = static_cast<int>(bits >> 52) - 1023;
    // m in [1, 2), then in [sqrt(1/2), sqrt(2)): both steps are exact.
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
    if (m * 0.5 >= kSqrtHalf) {
        m *= 0.5;
        ++exponent;
    }
    const double f = m - 1.0;  // exact (Sterbenz)
    const double s = f / (m + 1.0);
    const double s2 = s * s;
    // log m = 2 atanh s = 2s + 2s (s^2/3 + s^4/5 + ...), and 2s = f - s f in
    // real arithmetic: the form f - s (f - 2 series) keeps f's exactness.
    double series = 0.0;
    for (size_t n = kLogTerms; n >= 1; --n)
        series = s2 * (kInverseOdds[n] + series);
    const double logM = f - s * (f - 2.0 * series);
    const double e = exponent;
    return (e * kLn2High + (e * kLn2Low + logM));
}

}  // namespace error_rate
