// The Gaussian generator against the normal law: its moments, its
// histogram, its frequencies beyond 3 to 5 sigma over a quarter of a
// billion draws, and the tail method's conditional law beyond the
// ziggurat's base layer and far out beyond 6 sigma, where direct counting
// would need 10^11 draws. Every band is a binomial (or chi-square) quantile
// at 1e-7 on each side, so a correct generator fails a check about once in
// five million runs; the seeds are fixed, so a run is the same every time.
#include "error_rate/gaussian.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/erf.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace error_rate;
using boost::math::complement;

constexpr double kFalseAlarm = 1e-7;
constexpr uint64_t kBlocks = 4096;
constexpr size_t kBlockDeviates = size_t{1} << 16;
constexpr uint64_t kDraws = kBlocks * kBlockDeviates;  // 2^28

// The normal law's probability beyond t.
double Above(double t)
{
    return cdf(complement(boost::math::normal_distribution<double>(), t));
}

double Below(double t)
{
    return cdf(boost::math::normal_distribution<double>(), t);
}

// The counts a correct generator stays within but with kFalseAlarm on
// either side: n draws each inside with probability p.
void ExpectBinomialCount(uint64_t count, uint64_t n, double p, const std::string& what)
{
    const boost::math::binomial_distribution<double> law(double(n), p);
    const double low = quantile(law, kFalseAlarm);
    const double high = quantile(complement(law, kFalseAlarm));
    EXPECT_GE(double(count), low) << what << ": expected " << double(n) * p;
    EXPECT_LE(double(count), high) << what << ": expected " << double(n) * p;
}

// kDraws deviates of blocks 0 .. kBlocks - 1 of one seed, drawn as the
// experiment does, summed up once for the tests below.
constexpr double kHistogramEdge = 4.5;
constexpr double kBinWidth = 0.05;
constexpr int kInnerBins = 180;  // (-4.5, 4.5) in steps of 0.05, plus one bin on each side
constexpr std::array<double, 6> kThresholds = {3.0, kZigguratTailStart, 4.0, 4.5, 5.0, 5.5};

struct Summary {
    double sum = 0, squares = 0, cubes = 0, fourths = 0;
    std::array<uint64_t, kThresholds.size()> beyond{};  // |z| > threshold
    std::array<uint64_t, kThresholds.size()> above{};   // z > threshold
    std::array<uint64_t, kInnerBins + 2> bins{};
};

const Summary& Draws()
{
    static const Summary summary = [] {
        Summary s;
        std::vector<double> deviates(kBlockDeviates);
        for (uint64_t block = 0; block < kBlocks; ++block) {
            NormalStream noise(2024, block, StreamId::Noise);
            noise.Fill(0, deviates);
            double sum = 0, squares = 0, cubes = 0, fourths = 0;
            for (const double z : deviates) {
                const double z2 = z * z;
                sum += z;
                squares += z2;
                cubes += z2 * z;
                fourths += z2 * z2;
                if (std::abs(z) > kThresholds[0])
                    for (size_t t = 0; t < kThresholds.size(); ++t) {
                        s.beyond[t] += std::abs(z) > kThresholds[t];
                        s.above[t] += z > kThresholds[t];
                    }
                if (z < -kHistogramEdge)
                    s.bins[0]++;
                else if (z >= kHistogramEdge)
                    s.bins[kInnerBins + 1]++;
                else
                    s.bins[1 + size_t((z + kHistogramEdge) / kBinWidth)]++;
            }
            s.sum += sum;
            s.squares += squares;
            s.cubes += cubes;
            s.fourths += fourths;
        }
        return s;
    }();
    return summary;
}

// The moments of the normal law, each within 5.5 standard errors
// (mean 0, E z^2 = 1, E z^3 = 0, E z^4 = 3; variances 1, 2, 15, 96 per draw).
TEST(StandardNormal, HasTheMomentsOfTheNormalLaw)
{
    const Summary& s = Draws();
    const double n = double(kDraws);
    EXPECT_NEAR(s.sum / n, 0.0, 5.5 * std::sqrt(1 / n));
    EXPECT_NEAR(s.squares / n, 1.0, 5.5 * std::sqrt(2 / n));
    EXPECT_NEAR(s.cubes / n, 0.0, 5.5 * std::sqrt(15 / n));
    EXPECT_NEAR(s.fourths / n, 3.0, 5.5 * std::sqrt(96 / n));
}

TEST(StandardNormal, IsAsOftenBeyond3To5SigmaAsTheNormalLaw)
{
    const Summary& s = Draws();
    for (size_t t = 0; t < kThresholds.size(); ++t) {
        const double at = kThresholds[t];
        ExpectBinomialCount(s.beyond[t], kDraws, 2 * Above(at), "|z| > " + std::to_string(at));
        ExpectBinomialCount(s.above[t], kDraws, Above(at), "z > " + std::to_string(at));
    }
}

TEST(StandardNormal, HistogramPassesChiSquare)
{
    const Summary& s = Draws();
    double chiSquare = 0;
    for (int b = 0; b < kInnerBins + 2; ++b) {
        const double from = -kHistogramEdge + (b - 1) * kBinWidth;
        const double to = from + kBinWidth;
        // Each side's probabilities from its own tail, so no difference of
        // two numbers near 1 loses digits.
        double p;
        if (b == 0)
            p = Below(-kHistogramEdge);
        else if (b == kInnerBins + 1)
            p = Above(kHistogramEdge);
        else if (to <= 0)
            p = Below(to) - Below(from);
        else
            p = Above(from) - Above(to);
        const double expected = p * double(kDraws);
        const double d = double(s.bins[size_t(b)]) - expected;
        chiSquare += d * d / expected;
    }
    const boost::math::chi_squared_distribution<double> law(kInnerBins + 1);
    EXPECT_LT(chiSquare, quantile(complement(law, kFalseAlarm)));
}

// What the tail method draws beyond from: counts beyond each point against
// the normal law conditioned on z > from.
void ExpectTheConditionalLaw(double from, uint64_t draws, std::initializer_list<double> points)
{
    BlockStream stream(99, uint64_t(from * 1000), StreamId::Noise);
    std::vector<uint64_t> beyond(points.size());
    uint64_t outside = 0;
    for (uint64_t i = 0; i < draws; ++i) {
        const double z = NormalTail(stream, from);
        outside += !(z > from);
        size_t k = 0;
        for (const double point : points)
            beyond[k++] += z > point;
    }
    EXPECT_EQ(outside, 0u);
    size_t k = 0;
    for (const double point : points)
        ExpectBinomialCount(beyond[k++], draws, Above(point) / Above(from),
            "z > " + std::to_string(point) + " given z > " + std::to_string(from));
}

TEST(NormalTail, FollowsTheNormalLawBeyondTheBaseLayer)
{
    ExpectTheConditionalLaw(kZigguratTailStart, 10'000'000, {3.7, 4.0, 4.5, 5.0, 5.5, 6.0});
}

TEST(NormalTail, FollowsTheNormalLawFarBeyondSixSigma)
{
    ExpectTheConditionalLaw(6.0, 2'000'000, {6.1, 6.5, 7.0, 7.5});
}

// The base layer holds the box under f(r) and the tail, each layer v: to
// 1e-17, some twenty times the rounding of the terms (of order 1e-19).
TEST(Ziggurat, BaseLayerHoldsTheTailsArea)
{
    const double r = kZigguratTailStart;
    const double tail = std::sqrt(std::acos(-1.0) / 2) * boost::math::erfc(r / std::sqrt(2.0));
    EXPECT_NEAR(r * std::exp(-0.5 * r * r) + tail, kZigguratLayerArea, 1e-17);
}

// Each deviate is a function of its index: fills in pieces, from anywhere,
// forwards and backwards, and single deviates in any order agree, also for
// the deviates that take further words (about 1 in 67, so thousands here).
TEST(NormalStream, EachDeviateIsAFunctionOfItsIndex)
{
    constexpr size_t kDeviates = 200'000;
    std::vector<double> whole(kDeviates);
    NormalStream(3, 17, StreamId::Noise).Fill(0, whole);

    NormalStream pieces(3, 17, StreamId::Noise);
    std::vector<double> piece;
    size_t at = 0;
    for (const size_t length : {size_t{7}, size_t{20'001}, size_t{256}, size_t{0}, size_t{3}}) {
        piece.resize(length);
        pieces.Fill(at, piece);
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ(piece[i], whole[at + i]) << "deviate " << at + i;
        at += length;
    }
    piece.resize(1000);
    for (const size_t first : {size_t{150'000}, size_t{99'999}, size_t{100'500}, size_t{1}}) {
        pieces.Fill(first, piece);
        for (size_t i = 0; i < piece.size(); ++i)
            ASSERT_EQ(piece[i], whole[first + i]) << "deviate " << first + i;
    }
    NormalStream single(3, 17, StreamId::Noise);
    for (size_t j = 0; j < kDeviates; j += 1 + (j * 7919) % 997)
        ASSERT_EQ(single.At(kDeviates - 1 - j), whole[kDeviates - 1 - j]) << kDeviates - 1 - j;
}

TEST(NormalStream, BlocksAndIdsHaveTheirOwnDeviates)
{
    std::vector<double> a(5000), b(5000), c(5000);
    NormalStream(3, 17, StreamId::Noise).Fill(0, a);
    NormalStream(3, 18, StreamId::Noise).Fill(0, b);
    NormalStream(3, 17, StreamId::Jitter).Fill(0, c);
    int same = 0;
    for (size_t i = 0; i < a.size(); ++i)
        same += (a[i] == b[i]) + (a[i] == c[i]);
    EXPECT_EQ(same, 0);
}

}  // namespace
