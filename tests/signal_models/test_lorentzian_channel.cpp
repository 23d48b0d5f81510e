// The Lorentzian read-back: the pulse's shape, the read-back of the
// program's transitions against its formula at every sample of the span
// (beyond both ends of the waveform too), jitter, and the channel's
// autocorrelation and noise power against direct sums.
#include "signal_models/lorentzian_channel.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using Transitions = std::vector<ChannelTransition>;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr long double kWideEpsilon = std::numeric_limits<long double>::epsilon();
constexpr double kTargetCentres[] = {0.5, 1.0, 1.5};  // PR4, EPR4, E2PR4

// The transitions of the program's first waveform, as the walk makes them;
// the process's generator is left as it was.
Transitions ProgramTransitions()
{
    const uint32_t saved = RandomState;
    RandomState = random_sequence::kStateAtEntry;
    Transitions transitions;
    WalkTransitions([&](int start, float amplitude) {
        transitions.push_back({start / kSamplesPerBit, amplitude > 0 ? 1 : -1, 0.0});
    });
    RandomState = saved;
    return transitions;
}

const LorentzianPulseTable& TableFor(double density, double centre)
{
    static LorentzianPulseTable table;
    table.Fill(density, centre);
    return table;
}

std::vector<double> ReadBack(const LorentzianPulseTable& table, const Transitions& transitions,
    int firstSample = kReadBackFirstSample, int samples = kReadBackLength)
{
    std::vector<double> readBack(static_cast<size_t>(samples));
    LorentzianReadBack(table, transitions, firstSample, readBack);
    return readBack;
}

// The read-back at sample s by its formula, term by term in the list's order.
double ReadBackByFormula(const Transitions& transitions, int s, double density, double centre)
{
    double sum = 0;
    for (const ChannelTransition& t : transitions) {
        const double x = static_cast<double>(s - kSamplesPerBit * t.cell - kPulseOrigin) / 10.0;
        sum += t.sign * LorentzianPulse(x - (centre + t.offset), density);
    }
    return sum;
}

void ExpectFormulaEverywhere(const Transitions& transitions, double density, double centre)
{
    const std::vector<double> readBack = ReadBack(TableFor(density, centre), transitions);
    for (int i = 0; i < kReadBackLength; ++i) {
        const int s = kReadBackFirstSample + i;
        const double expected = ReadBackByFormula(transitions, s, density, centre);
        ASSERT_EQ(std::memcmp(&readBack[static_cast<size_t>(i)], &expected, sizeof expected), 0)
            << "sample " << s << ": " << readBack[static_cast<size_t>(i)] << " against "
            << expected;
    }
}

// h(t) = a^2 / (t^2 + a^2) in long double, a = D / 2, written apart from
// the library's.
long double WidePulse(long double t, long double density)
{
    const long double a = density / 2;
    return a * a / (t * t + a * a);
}

long double WideNrz(long n, long double shift, long double density)
{
    return (WidePulse(n - shift, density) - WidePulse(n - 1 - shift, density)) / 2;
}

// sum over |n| <= reach of q[n] q[n + lag] for the samples at n - shift,
// from the outside in so that the tail's terms are not lost against the
// sum, and the sum of the terms' magnitudes.
struct DirectSum {
    long double value = 0;
    long double magnitude = 0;
};
constexpr long kReach = 20000;

DirectSum DirectCorrelation(int lag, long double shift, long double density)
{
    DirectSum sum;
    const auto add = [&](long n) {
        const long double term = WideNrz(n, shift, density) * WideNrz(n + lag, shift, density);
        sum.value += term;
        sum.magnitude += std::fabs(term);
    };
    for (long n = kReach; n > 0; --n) {
        add(n);
        add(-n);
    }
    add(0);
    return sum;
}

// What the sums over |n| <= kReach leave out: |q[n]| <= D^2 / (4 (|n| - 2.5)^3)
// (h falls at most as steeply as D^2 / (2 |t|^3)), so the terms beyond add
// up to less than D^4 / (40 (kReach - |lag| - 3.5)^5).
long double TruncationBound(int lag, long double density)
{
    const long double gap = static_cast<long double>(kReach - std::abs(lag)) - 3.5L;
    return density * density * density * density / (40 * gap * gap * gap * gap * gap);
}

TEST(LorentzianPulse, PeaksAtOneSymmetricWithWidthAtHalfHeightTheDensity)
{
    for (const double density : {0.5, 1.0, 2.5, 4.0, 5.0}) {
        SCOPED_TRACE(density);
        EXPECT_EQ(LorentzianPulse(0.0, density), 1.0);
        for (const double t : {0.1, 0.5, 1.0, 3.7, 8.0, 812.5})
            EXPECT_EQ(LorentzianPulse(t, density), LorentzianPulse(-t, density)) << t;
        EXPECT_NEAR(LorentzianPulse(density / 2, density), 0.5, 2 * kEpsilon);
        EXPECT_LT(LorentzianPulse(0.1, density), 1.0);
    }
}

// At D = 4 the pulse is still 1/17 (0.06) eight bit periods away, and from
// there it falls as D^2 / (4 t^2): t^2 h(t) = D^2 / 4 / (1 + D^2 / (4 t^2)).
TEST(LorentzianPulse, FallsOnlyAsTheInverseSquare)
{
    EXPECT_NEAR(LorentzianPulse(8.0, 4.0), 1.0 / 17.0, 2 * kEpsilon);
    for (const double density : {0.5, 2.0, 5.0})
        for (const double t : {10.0, 100.0, 830.0}) {
            const double quarter = density * density / 4;
            EXPECT_NEAR(t * t * LorentzianPulse(t, density), quarter,
                quarter * quarter / (t * t) + 8 * kEpsilon * quarter)
                << density << " at " << t;
        }
}

// The whole sum at every sample the equaliser can read, for each target's
// centre: a table cut short, or a span not summed past the waveform's
// ends, would differ from the formula there.
TEST(LorentzianReadBack, IsItsFormulaBitForBitAtEverySampleBeyondBothEnds)
{
    const Transitions transitions = ProgramTransitions();
    ASSERT_GT(transitions.size(), 300u);
    ExpectFormulaEverywhere(transitions, 0.5, kTargetCentres[0]);
    ExpectFormulaEverywhere(transitions, 2.5, kTargetCentres[1]);
    ExpectFormulaEverywhere(transitions, 5.0, kTargetCentres[2]);
}

TEST(LorentzianReadBack, OneTransitionPeaksAtTheTargetsCentreAndReachesBothEndsOfTheSpan)
{
    const double density = 4.0;
    for (const double centre : kTargetCentres) {
        SCOPED_TRACE(centre);
        const Transitions one{{400, -1, 0.0}};
        const std::vector<double> readBack = ReadBack(TableFor(density, centre), one);
        const auto at
            = [&](int s) { return readBack[static_cast<size_t>(s - kReadBackFirstSample)]; };
        const int peak = 400 * kSamplesPerBit + kPulseOrigin + static_cast<int>(10 * centre);
        EXPECT_EQ(at(peak), -1.0);
        const auto lowest = std::min_element(readBack.begin(), readBack.end());
        EXPECT_EQ(lowest - readBack.begin(), peak - kReadBackFirstSample);
        // The arguments either side are rounded on their own: at most one
        // unit in the last place of |x| < 512 apart, times |h'| <= 2 / D.
        const double asymmetry = std::ldexp(1.0, -52 + 9) * 2 / density;
        for (const int d : {1, 7, 10, 80, 355})
            EXPECT_NEAR(at(peak + d), at(peak - d), asymmetry) << d;
        EXPECT_NEAR(at(peak + 80), -1.0 / 17.0, asymmetry);
        // Both ends of the span, some 420 bit periods away either side,
        // where the pulse is D^2 / (4 t^2) to within (D^2 / 4)^2 / t^4.
        const double quarter = density * density / 4;
        for (const int s : {kReadBackFirstSample, kReadBackFirstSample + kReadBackLength - 1}) {
            const double t = (s - 400 * kSamplesPerBit - kPulseOrigin) / 10.0 - centre;
            EXPECT_NEAR(at(s), -quarter / (t * t), quarter * quarter / (t * t * t * t)) << s;
        }
    }
}

// A transition's own offset moves its pulse: an offset too small to change
// the centre it is added to takes the evaluation at every sample and must
// give the table's very bits; any other offset gives the formula's bits.
TEST(LorentzianReadBack, JitterMovesEachTransitionByItsOwnOffset)
{
    const double density = 2.0, centre = kTargetCentres[2];
    const LorentzianPulseTable& table = TableFor(density, centre);
    const Transitions plain = ProgramTransitions();
    Transitions vanishing = plain, moved = plain;
    std::mt19937_64 random(5);
    std::normal_distribution<double> offset(0.0, 0.1);
    for (size_t k = 0; k < plain.size(); ++k) {
        vanishing[k].offset = k % 2 == 0 ? 1e-300 : -1e-300;
        moved[k].offset = offset(random);
    }
    EXPECT_EQ(ReadBack(table, vanishing), ReadBack(table, plain));
    ExpectFormulaEverywhere(moved, density, centre);

    const Transitions late{{300, 1, 0.3}};
    const std::vector<double> readBack = ReadBack(table, late);
    const auto highest = std::max_element(readBack.begin(), readBack.end());
    EXPECT_EQ(highest - readBack.begin() + kReadBackFirstSample,
        300 * kSamplesPerBit + kPulseOrigin + 15 + 3);
    EXPECT_NEAR(*highest, 1.0, 2 * kEpsilon);
}

// Two transitions in adjacent cells are one NRZ bit raised from -1 to +1:
// twice the NRZ response, at every phase.
TEST(NrzResponse, IsHalfTheReadBackOfOneRaisedBit)
{
    const double density = 1.5, centre = kTargetCentres[1];
    const Transitions raised{{400, 1, 0.0}, {401, -1, 0.0}};
    const std::vector<double> readBack = ReadBack(TableFor(density, centre), raised);
    for (int phase = -5; phase <= 5; ++phase)
        for (int n = -30; n <= 30; ++n) {
            const int s = (400 + n) * kSamplesPerBit + kPulseOrigin + phase;
            const double r = readBack[static_cast<size_t>(s - kReadBackFirstSample)];
            // The same arguments, and halving and doubling are exact.
            EXPECT_EQ(r, 2 * NrzResponse(n, phase, centre, density)) << n << " at phase " << phase;
        }
}

TEST(NrzCorrelation, IsTheInfiniteSumOfTheSampledResponsesProducts)
{
    for (const double density : {0.5, 1.0, 3.0, 5.0})
        for (const double shift : {0.0, 0.5, 1.5, 0.3, -0.4})
            for (const int lag : {0, 1, -1, 2, 7, 62}) {
                const DirectSum direct = DirectCorrelation(lag, shift, density);
                const double closed = NrzCorrelation(lag, shift, density);
                // A closed form of a few dozen roundings against the sum of
                // the terms' magnitudes, the direct sum's own rounding and
                // what its reach leaves out.
                const long double tolerance = 64 * kEpsilon * direct.magnitude
                    + kReach * kWideEpsilon * direct.magnitude + TruncationBound(lag, density);
                EXPECT_NEAR(
                    closed, static_cast<double>(direct.value), static_cast<double>(tolerance))
                    << "density " << density << " shift " << shift << " lag " << lag;
                const long double wide = NrzCorrelationIn<long double>(lag, shift, density);
                EXPECT_LE(std::fabs(wide - direct.value),
                    (64 + kReach) * kWideEpsilon * direct.magnitude
                        + TruncationBound(lag, density));
            }
}

// P is the mean square of the read-back of random bits over the ten
// samples of a bit period, the same whichever target's centre the samples
// are taken from.
TEST(NoisePower, IsTheReadBacksMeanSquareOverTheTenPhases)
{
    for (double density = kLowestDensity; density <= kHighestDensity; density += 0.5) {
        SCOPED_TRACE(density);
        long double direct = 0, magnitude = 0, bound = 0;
        for (int phase = 0; phase < kSamplesPerBit; ++phase) {
            const DirectSum sum = DirectCorrelation(0, -phase / 10.0L, density);
            direct += sum.value / kSamplesPerBit;
            magnitude += sum.magnitude / kSamplesPerBit;
            bound += TruncationBound(0, density) / kSamplesPerBit;
        }
        const double power = NoisePower(density);
        EXPECT_NEAR(power, static_cast<double>(direct),
            static_cast<double>(
                64 * kEpsilon * magnitude + kReach * kWideEpsilon * magnitude + bound));
        for (const double centre : kTargetCentres) {
            double sum = 0;
            for (int phase = -5; phase < 5; ++phase)
                sum += NrzCorrelation(0, centre - phase / 10.0, density);
            EXPECT_NEAR(sum / 10, power, 64 * kEpsilon * power) << centre;
        }
    }
}

}  // namespace
