// The equaliser: its design against one built independently here (the
// read-back in transition form, direct sums, Gaussian elimination), its
// misequalisation against the squared error of its own equalised response,
// one tap by hand, the zero-forcing limit, the program's own waveforms
// against the ideal channel's levels, the FIR and the response at a
// sampling phase.
#include "signal_models/equaliser.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using Wide = long double;
using Transitions = std::vector<ChannelTransition>;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr Wide kWideEpsilon = std::numeric_limits<Wide>::epsilon();
constexpr double kNoiseless = std::numeric_limits<double>::infinity();

struct Case {
    PartialResponseTarget target;
    double density;
    int taps;
    double snrDb;  // kNoiseless for the noiseless design
};

double NoiseVariance(const Case& c)
{
    return std::isinf(c.snrDb) ? 0.0 : NoisePower(c.density) / std::pow(10.0, c.snrDb / 10.0);
}

EqualiserDesign Design(const Case& c)
{
    return DesignEqualiser(Target(c.target).transition, c.density, c.taps, NoiseVariance(c));
}

std::vector<double> Nrz(PartialResponseTarget target)
{
    const std::span<const double> coefficients = Target(target).transition;
    std::vector<double> nrz(coefficients.size() + 1);
    NrzTarget(coefficients, nrz);
    return nrz;
}

Wide SumOfSquares(const std::vector<double>& v)
{
    Wide sum = 0;
    for (const double x : v)
        sum += Wide{x} * x;
    return sum;
}

Wide AbsoluteSum(std::span<const double> v)
{
    Wide sum = 0;
    for (const double x : v)
        sum += std::fabs(Wide{x});
    return sum;
}

// ---- The independent design --------------------------------------------

// h(t) = a^2 / (t^2 + a^2), a = D / 2, in long double.
Wide Pulse(Wide t, Wide density)
{
    const Wide a = density / 2;
    return a * a / (t * t + a * a);
}

constexpr long kReach = 20000;

// In transition form r_m = sum_k b_k h(m - k - c), with E[b_k^2] = 1/2 and
// E[b_k b_(k+-1)] = -1/4 for the program's transitions, so
//   R(l) = sum_n h(n - c) (2 h(n + l - c) - h(n + l - 1 - c) - h(n + l + 1 - c)) / 4,
// summed from the outside in. The bracket is a second difference, at most
// 6 a^2 / (|n| - 65.5)^4 for the lags of 63 taps, so the terms beyond the
// reach add up to less than 0.6 a^4 / (kReach - 65.5)^5.
struct Sum {
    Wide value = 0;
    Wide magnitude = 0;
};

Sum TransitionCorrelation(int lag, Wide centre, Wide density)
{
    Sum sum;
    const auto add = [&](long n) {
        const Wide t = n - centre, s = t + lag;
        const Wide term = Pulse(t, density)
            * (2 * Pulse(s, density) - Pulse(s - 1, density) - Pulse(s + 1, density)) / 4;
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

Wide TransitionTruncation(Wide density)
{
    const Wide a = density / 2, gap = kReach - 65.5L;
    return 0.6L * a * a * a * a / (gap * gap * gap * gap * gap);
}

// p_j = E[r_(m-j) d_m] with d_m = sum_i g_i b_(m-i): a finite sum.
Wide TransitionCross(std::span<const double> g, int tap, Wide centre, Wide density)
{
    Wide sum = 0;
    for (int i = 0; i < static_cast<int>(g.size()); ++i) {
        const Wide t = i - tap - centre;
        sum += g[static_cast<size_t>(i)]
            * (Pulse(t, density) / 2 - (Pulse(t - 1, density) + Pulse(t + 1, density)) / 4);
    }
    return sum;
}

// Solves a x = b by Gaussian elimination with partial pivoting.
std::vector<Wide> Solve(std::vector<Wide> a, std::vector<Wide> b)
{
    const size_t n = b.size();
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < n; ++row)
            if (std::fabs(a[row * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = row;
        for (size_t k = 0; k < n; ++k)
            std::swap(a[col * n + k], a[pivot * n + k]);
        std::swap(b[col], b[pivot]);
        for (size_t row = col + 1; row < n; ++row) {
            const Wide factor = a[row * n + col] / a[col * n + col];
            for (size_t k = col; k < n; ++k)
                a[row * n + k] -= factor * a[col * n + k];
            b[row] -= factor * b[col];
        }
    }
    std::vector<Wide> x(n);
    for (size_t row = n; row-- > 0;) {
        Wide v = b[row];
        for (size_t k = row + 1; k < n; ++k)
            v -= a[row * n + k] * x[k];
        x[row] = v / a[row * n + row];
    }
    return x;
}

struct Independent {
    std::vector<Wide> weights;
    std::vector<Wide> matrix;  // R0, without the noise
    std::vector<Wide> cross;
    Wide power = 0;       // E[d^2]
    Wide entryError = 0;  // bound on the error of any entry of R0 and p
    Wide condition = 0;   // of R in the infinity norm
    Wide matrixNorm = 0;
};

Independent IndependentDesign(const Case& c)
{
    const std::span<const double> g = Target(c.target).transition;
    const int n = c.taps, reach = n / 2;
    const Wide centre = (static_cast<Wide>(g.size()) - 1) / 2, density = c.density;
    Independent design;
    for (size_t i = 0; i < g.size(); ++i)
        design.power += Wide{g[i]} * g[i] / 2 - (i + 1 < g.size() ? Wide{g[i]} * g[i + 1] / 2 : 0);
    std::vector<Sum> correlation;
    for (int lag = 0; lag < n; ++lag)
        correlation.push_back(TransitionCorrelation(lag, centre, density));
    const auto size = static_cast<size_t>(n);
    design.matrix.resize(size * size);
    std::vector<Wide> noisy(size * size);
    for (size_t i = 0; i < size; ++i)
        for (size_t j = 0; j < size; ++j) {
            const Sum& entry = correlation[i > j ? i - j : j - i];
            design.matrix[i * size + j] = entry.value;
            noisy[i * size + j] = entry.value + (i == j ? NoiseVariance(c) : 0.0);
            // Recursive summation's bound, and the cut tail.
            design.entryError = std::max(design.entryError,
                2 * kReach * kWideEpsilon * entry.magnitude + TransitionTruncation(density));
        }
    for (int j = 0; j < n; ++j)
        design.cross.push_back(TransitionCross(g, j - reach, centre, density));
    design.weights = Solve(noisy, design.cross);

    Wide inverseNorm = 0;
    for (size_t i = 0; i < size; ++i) {
        Wide row = 0, inverseRow = 0;
        for (size_t j = 0; j < size; ++j)
            row += std::fabs(noisy[i * size + j]);
        std::vector<Wide> unit(size, 0);
        unit[i] = 1;
        for (const Wide v : Solve(noisy, unit))  // a column; R is symmetric
            inverseRow += std::fabs(v);
        design.matrixNorm = std::max(design.matrixNorm, row);
        inverseNorm = std::max(inverseNorm, inverseRow);
    }
    design.condition = design.matrixNorm * inverseNorm;
    return design;
}

// E[d^2] - 2 w.p + w.R0.w for the given taps, with the independent R0, p.
Wide MeanSquareError(const Independent& design, std::span<const double> w)
{
    const size_t n = w.size();
    Wide linear = 0, quadratic = 0;
    for (size_t i = 0; i < n; ++i) {
        linear += w[i] * design.cross[i];
        for (size_t j = 0; j < n; ++j)
            quadratic += w[i] * design.matrix[i * n + j] * w[j];
    }
    return design.power - 2 * linear + quadratic;
}

// ---- The program's waveforms --------------------------------------------

// The transitions and the ideal channel's waveform (in Waveform) that the
// program makes from the current state, for the target.
Transitions IdealWaveformAndTransitions(PartialResponseTarget target)
{
    ComputePulseResponse(target);
    const uint32_t state = RandomState;
    SynthesizeWaveform();
    const uint32_t after = RandomState;
    RandomState = state;
    Transitions transitions;
    WalkTransitions([&](int start, float amplitude) {
        transitions.push_back({start / kSamplesPerBit, amplitude > 0 ? 1 : -1, 0.0});
    });
    EXPECT_EQ(RandomState, after);
    return transitions;
}

// The NRZ levels a_0 .. a_779 of the transitions, -1 before the first.
std::vector<int> NrzLevels(const Transitions& transitions)
{
    std::vector<int> levels(kBitCells);
    int level = -1;
    size_t next = 0;
    for (int cell = 0; cell < kBitCells; ++cell) {
        if (next < transitions.size() && transitions[next].cell == cell) {
            EXPECT_EQ(transitions[next].sign, -level);
            level = -level;
            ++next;
        }
        levels[static_cast<size_t>(cell)] = level;
    }
    return levels;
}

constexpr int kInstant = kPulseOrigin;  // instant m is sample 10m + 85

class ProgramWaveforms : public testing::Test {
protected:
    void SetUp() override { RandomState = random_sequence::kStateAtEntry; }
    void TearDown() override
    {
        RandomState = FSaved;
        ComputePulseResponse();
    }

private:
    uint32_t FSaved = RandomState;
};

// ---- Tests ----------------------------------------------------------------

const Case kCases[] = {
    {PartialResponseTarget::E2pr4, 5.0, 63, kNoiseless},
    {PartialResponseTarget::Pr4, 0.5, 21, kNoiseless},
    {PartialResponseTarget::Epr4, 3.0, 21, 14.0},
    {PartialResponseTarget::E2pr4, 1.0, 3, 6.0},
    {PartialResponseTarget::Pr4, 4.0, 63, 20.0},
    {PartialResponseTarget::Epr4, 2.0, 1, kNoiseless},
};

// The taps to within what the condition of R makes of the roundings on
// both sides: the library's entries (a closed form of a few dozen
// operations) and its Cholesky solve (backward error of about N roundings
// per entry), the independent sums' rounding and cut tail; the first-order
// bound is doubled for its denominator. The misequalisation of the same
// taps with the independent R0 and p, to within those entries' errors;
// the noise gain from the taps' bound.
TEST(DesignEqualiser, AgreesWithAnIndependentDesign)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "target " << static_cast<int>(c.target) << " density "
                                        << c.density << " taps " << c.taps << " snr " << c.snrDb);
        const EqualiserDesign design = Design(c);
        const Independent independent = IndependentDesign(c);
        const std::span<const double> w = design.Weights();
        ASSERT_EQ(w.size(), static_cast<size_t>(c.taps));

        Wide largest = 0;
        for (const Wide v : independent.weights)
            largest = std::max(largest, std::fabs(v));
        const Wide perturbation = (c.taps + 64) * c.taps * kEpsilon
            + c.taps * independent.entryError / independent.matrixNorm;
        const Wide tapTolerance = 2 * independent.condition * perturbation * largest;
        for (size_t j = 0; j < w.size(); ++j)
            EXPECT_LE(std::fabs(w[j] - independent.weights[j]), tapTolerance) << "tap " << j;

        const Wide l1 = AbsoluteSum(w);
        const Wide figures = SumOfSquares(Nrz(c.target)) + 2 * l1 + l1 * l1;
        const Wide errorTolerance = (64 * kWideEpsilon + independent.entryError) * figures;
        EXPECT_LE(std::fabs(design.misequalisation - MeanSquareError(independent, w)),
            errorTolerance + 64 * kEpsilon * design.misequalisation);

        Wide gain = 0;
        for (const Wide v : independent.weights)
            gain += v * v;
        EXPECT_LE(std::fabs(design.noiseGain - gain),
            2 * l1 * tapTolerance + c.taps * tapTolerance * tapTolerance
                + 8 * c.taps * kEpsilon * design.noiseGain);
    }
}

// One tap: w = p0 / (rho(0) + sigma^2), the error E[d^2] - 2 w p0 + w^2 rho(0)
// and the gain w^2, with rho(0) = sum q[n]^2 and p0 = sum f[n] q[n] taken
// here from h itself.
TEST(DesignEqualiser, OneTapsFiguresByHand)
{
    for (const Case& c : {Case{PartialResponseTarget::Pr4, 1.0, 1, kNoiseless},
             Case{PartialResponseTarget::Epr4, 2.5, 1, kNoiseless},
             Case{PartialResponseTarget::E2pr4, 4.0, 1, 10.0}}) {
        SCOPED_TRACE(c.density);
        const std::vector<double> f = Nrz(c.target);
        const Wide centre = (static_cast<Wide>(f.size()) - 2) / 2, density = c.density;
        const auto q = [&](long n) {
            return (Pulse(n - centre, density) - Pulse(n - 1 - centre, density)) / 2;
        };
        Wide rho = 0, p0 = 0;
        for (long n = kReach; n > 0; --n)
            rho += q(n) * q(n) + q(-n) * q(-n);
        rho += q(0) * q(0);
        for (size_t n = 0; n < f.size(); ++n)
            p0 += f[n] * q(static_cast<long>(n));
        const Wide w = p0 / (rho + NoiseVariance(c));
        const Wide error = SumOfSquares(f) - 2 * w * p0 + w * w * rho;

        const EqualiserDesign design = Design(c);
        // p0 and rho(0) within 64 roundings of their sums, the solve's few
        // operations, the sums here as in the independent design.
        const Wide tapTolerance = 256 * kEpsilon * std::fabs(w);
        EXPECT_LE(std::fabs(design.weights[0] - w), tapTolerance);
        EXPECT_LE(std::fabs(design.misequalisation - error),
            4 * (std::fabs(p0) + std::fabs(w) * rho) * tapTolerance
                + 64 * kEpsilon * (SumOfSquares(f) + 2 * std::fabs(w * p0) + w * w * rho));
        EXPECT_LE(std::fabs(design.noiseGain - w * w), 3 * std::fabs(w) * tapTolerance);
    }
}

// Bound on the error of evaluating E[d^2] - 2 w.p + w.R0.w in long double.
Wide EvaluationBound(const EqualiserDesign& design, const std::vector<double>& nrz)
{
    const Wide l1 = AbsoluteSum(design.Weights());
    return 64 * kWideEpsilon * (SumOfSquares(nrz) + 2 * l1 * AbsoluteSum(nrz) + l1 * l1);
}

// The misequalisation is the squared error of the equalised response at
// the instants, sum_n (g[n] - f[n])^2 over all n: over |n| <= K, and below
// what the tail can add, |g[n]| <= |w|_1 D^2 / (4 (|n| - L - 2.5)^3).
TEST(DesignEqualiser, MisequalisationIsTheEqualisedResponsesSquaredError)
{
    constexpr int kWindow = 2000;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.density << " taps " << c.taps);
        const EqualiserDesign design = Design(c);
        const std::vector<double> f = Nrz(c.target);
        std::vector<double> g(2 * kWindow + 1);
        EqualisedResponse(design, 0, -kWindow, g);
        Wide window = 0;
        for (int n = -kWindow; n <= kWindow; ++n) {
            const double target
                = n >= 0 && n < static_cast<int>(f.size()) ? f[static_cast<size_t>(n)] : 0;
            const Wide e = Wide{g[static_cast<size_t>(n + kWindow)]} - target;
            window += e * e;
        }
        const Wide l1 = AbsoluteSum(design.Weights());
        const Wide gap = kWindow - design.Reach() - 2.5L, d2 = c.density * c.density;
        const Wide tail = 2 * l1 * l1 * d2 * d2 / (16 * 5 * gap * gap * gap * gap * gap);
        // g's own rounding: each g[n] within N + 8 roundings of |w|_1 / 2.
        const Wide rounding
            = 2 * (c.taps + 8) * kEpsilon * l1 * std::sqrt(window) * 2 + EvaluationBound(design, f);
        EXPECT_LE(window, design.misequalisation + rounding);
        EXPECT_GE(window, design.misequalisation - tail - rounding);
    }
}

// At a low density the channel lets itself be shaped to any target: the
// error falls with every pair of taps added (each design may keep the
// smaller one's taps) and, with many taps, toward nothing.
TEST(DesignEqualiser, ApproachesZeroForcingAtLowDensityWithManyTaps)
{
    for (const PartialResponseTarget target :
        {PartialResponseTarget::Pr4, PartialResponseTarget::Epr4, PartialResponseTarget::E2pr4}) {
        SCOPED_TRACE(static_cast<int>(target));
        const std::vector<double> f = Nrz(target);
        EqualiserDesign before = DesignEqualiser(Target(target).transition, 0.5, 1, 0.0);
        for (int taps = 3; taps <= kMaxEqualiserTaps; taps += 2) {
            const EqualiserDesign design
                = DesignEqualiser(Target(target).transition, 0.5, taps, 0.0);
            EXPECT_LE(design.misequalisation,
                before.misequalisation + EvaluationBound(design, f) + EvaluationBound(before, f))
                << taps;
            before = design;
        }
        EXPECT_LT(before.misequalisation, 1e-6 * static_cast<double>(SumOfSquares(f)));
    }
}

// The least well conditioned systems the program can ask for, noiseless at
// every density and the tap counts up to the most: each factors, and its
// figures are those of a least-squares fit (no more error than no
// equaliser at all, which leaves E[d^2]).
TEST(DesignEqualiser, FactorsAtEveryDensityAndNumberOfTaps)
{
    for (const PartialResponseTarget target :
        {PartialResponseTarget::Pr4, PartialResponseTarget::Epr4, PartialResponseTarget::E2pr4})
        for (double density = kLowestDensity; density <= kHighestDensity; density += 0.25)
            for (const int taps : {1, 3, 21, 41, kMaxEqualiserTaps}) {
                const EqualiserDesign design
                    = DesignEqualiser(Target(target).transition, density, taps, 0.0);
                const std::vector<double> f = Nrz(target);
                EXPECT_TRUE(std::isfinite(design.noiseGain) && design.noiseGain > 0);
                EXPECT_GE(design.misequalisation, -EvaluationBound(design, f));
                EXPECT_LT(design.misequalisation, static_cast<double>(SumOfSquares(f)));
            }
}

// The ideal channel's levels at the instants are the NRZ target's sums
// over the bits: the conventions the design takes the target in.
TEST_F(ProgramWaveforms, IdealLevelsAreTheNrzTargetOfTheBits)
{
    for (const PartialResponseTarget target :
        {PartialResponseTarget::Pr4, PartialResponseTarget::Epr4, PartialResponseTarget::E2pr4}) {
        const Transitions transitions = IdealWaveformAndTransitions(target);
        const std::vector<int> a = NrzLevels(transitions);
        const std::vector<double> f = Nrz(target);
        for (int m = 0; m < kBitCells - 10; ++m) {
            double level = 0;
            for (int n = 0; n < static_cast<int>(f.size()); ++n)
                level += f[static_cast<size_t>(n)]
                    * (m - n >= 0 ? a[static_cast<size_t>(m - n)] : -1);
            ASSERT_NEAR(Waveform[kSamplesPerBit * m + kInstant], level, 1e-3) << "instant " << m;
        }
    }
}

// z - level at the instants of the program's waveforms, with white noise
// of the design's variance on the read-back: its mean square is the
// misequalisation plus sigma^2 times the noise gain. The error is
// e_m = sum_k a_k u[m - k] + noise with u = g - f; for Gaussian noise and
// +-1 bits Cov(e_m^2, e_m'^2) <= 2 C(m - m')^2, C the error's
// autocorrelation, so the mean over n instants of W waveforms has a
// variance below 2 / (n W) sum C(t)^2. The bits outside the waveform are
// not random (no transitions there): from 200 instants in that changes
// the mean by less than 4 T^2, T = sum over |n| >= 200 of |u[n]|.
TEST_F(ProgramWaveforms, MeanSquareErrorAtTheInstantsIsTheDesigns)
{
    constexpr int kWaveforms = 100, kFirst = 200, kLast = kBitCells - 200;
    constexpr int kWindow = 4000, kLags = 1000;
    const Case cases[] = {{PartialResponseTarget::E2pr4, 3.0, 21, 14.0},
        {PartialResponseTarget::Pr4, 2.0, 3, kNoiseless}};
    static LorentzianPulseTable table;
    std::mt19937_64 random(11);
    std::normal_distribution<double> normal;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        const EqualiserDesign design = Design(c);
        const double sigma = std::sqrt(design.noiseVariance);
        table.Fill(c.density, design.centre);
        const int margin = design.ReadBackMargin();
        std::vector<double> readBack(kWaveformLength + 2 * static_cast<size_t>(margin));
        std::vector<double> z(kWaveformLength);
        Wide sum = 0;
        for (int w = 0; w < kWaveforms; ++w) {
            const Transitions transitions = IdealWaveformAndTransitions(c.target);
            LorentzianReadBack(table, transitions, -margin, readBack);
            for (double& r : readBack)
                r += sigma * normal(random);
            Equalise(design, readBack, z);
            for (int m = kFirst; m <= kLast; ++m) {
                const int s = kSamplesPerBit * m + kInstant;
                const double e = z[static_cast<size_t>(s)] - std::round(Waveform[s]);
                sum += Wide{e} * e;
            }
        }
        const Wide count = static_cast<Wide>(kWaveforms) * (kLast - kFirst + 1);
        const Wide measured = sum / count;

        const std::vector<double> f = Nrz(c.target);
        std::vector<double> u(2 * kWindow + 1);
        EqualisedResponse(design, 0, -kWindow, u);
        for (size_t n = 0; n < f.size(); ++n)
            u[kWindow + n] -= f[n];
        Wide outside = 0, correlations = 0;
        for (int n = -kWindow; n <= kWindow; ++n)
            if (std::abs(n) >= kFirst)
                outside += std::fabs(u[static_cast<size_t>(n + kWindow)]);
        const std::span<const double> taps = design.Weights();
        for (int lag = -kLags; lag <= kLags; ++lag) {
            Wide correlation = 0;
            for (int n = -kWindow; n <= kWindow; ++n)
                if (n + lag >= -kWindow && n + lag <= kWindow)
                    correlation += Wide{u[static_cast<size_t>(n + kWindow)]}
                        * u[static_cast<size_t>(n + lag + kWindow)];
            for (int j = 0; j < c.taps; ++j)
                if (j + lag >= 0 && j + lag < c.taps)
                    correlation += design.noiseVariance * taps[static_cast<size_t>(j)]
                        * taps[static_cast<size_t>(j + lag)];
            correlations += correlation * correlation;
        }
        const Wide expected = design.misequalisation + design.noiseVariance * design.noiseGain;
        const Wide tolerance = 6 * std::sqrt(2 * correlations / count) + 4 * outside * outside;
        EXPECT_NEAR(static_cast<double>(measured), static_cast<double>(expected),
            static_cast<double>(tolerance));
    }
}

// One NRZ bit raised (transitions in two adjacent cells), equalised: at
// every sample it is twice the equalised response at that sample's phase,
// bit for bit, since the read-back is twice the NRZ response there and
// both sums take the taps in the same order.
TEST(EqualisedResponse, IsTheEqualisedWaveformOfOneBitAtEveryPhase)
{
    const EqualiserDesign design = DesignEqualiser(
        Target(PartialResponseTarget::Epr4).transition, 2.5, kDefaultEqualiserTaps, 0.0);
    static LorentzianPulseTable table;
    table.Fill(design.density, design.centre);
    const Transitions raised{{400, 1, 0.0}, {401, -1, 0.0}};
    const int margin = design.ReadBackMargin();
    std::vector<double> readBack(kWaveformLength + 2 * static_cast<size_t>(margin));
    std::vector<double> z(kWaveformLength);
    LorentzianReadBack(table, raised, -margin, readBack);
    Equalise(design, readBack, z);
    std::vector<double> g(61);
    for (int phase = -5; phase <= 5; ++phase) {
        EqualisedResponse(design, phase, -30, g);
        for (int n = -30; n <= 30; ++n) {
            const int s = (400 + n) * kSamplesPerBit + kInstant + phase;
            EXPECT_EQ(z[static_cast<size_t>(s)], 2 * g[static_cast<size_t>(n + 30)])
                << n << " at phase " << phase;
        }
    }
    // The clock off by half a bit sees a very different response.
    std::vector<double> early(61);
    EqualisedResponse(design, -5, -30, early);
    EqualisedResponse(design, 0, -30, g);
    EXPECT_GT(std::fabs(early[30] - g[30]), 0.1);
}

TEST(Equalise, IsTheFirOfItsDefinitionAtEverySample)
{
    for (const int taps : {1, 3, kDefaultEqualiserTaps, kMaxEqualiserTaps}) {
        const EqualiserDesign design
            = DesignEqualiser(Target(PartialResponseTarget::E2pr4).transition, 2.0, taps, 0.01);
        const int margin = design.ReadBackMargin();
        std::vector<double> readBack(kWaveformLength + 2 * static_cast<size_t>(margin));
        std::mt19937_64 random(static_cast<uint64_t>(taps));
        std::uniform_real_distribution<double> sample(-3.0, 3.0);
        for (double& r : readBack)
            r = sample(random);
        std::vector<double> z(kWaveformLength);
        Equalise(design, readBack, z);
        // z[s] = sum over j = -L .. L, in that order, of w_j r[s - 10j].
        for (int s = 0; s < kWaveformLength; ++s) {
            double expected = 0;
            for (int j = -design.Reach(); j <= design.Reach(); ++j)
                expected += design.weights[static_cast<size_t>(j + design.Reach())]
                    * readBack[static_cast<size_t>(s + margin - kSamplesPerBit * j)];
            ASSERT_EQ(z[static_cast<size_t>(s)], expected) << "sample " << s << " taps " << taps;
        }
    }
}

TEST(SignalModels, NeitherDesignNorWaveformAllocates)
{
    static LorentzianPulseTable table;
    static ChannelTransition transitions[kBitCells];
    static double readBack[kReadBackLength], z[kWaveformLength];
    allocation_counter::Start();
    table.Fill(3.0, 1.5);
    const EqualiserDesign design = DesignEqualiser(
        Target(PartialResponseTarget::E2pr4).transition, 3.0, kMaxEqualiserTaps, 0.01);
    int count = 0;
    for (int cell = 0; cell < kBitCells; cell += 2)
        transitions[count++] = {cell, count % 2 == 0 ? 1 : -1, count % 3 == 0 ? 0.05 : 0.0};
    LorentzianReadBack(
        table, {transitions, static_cast<size_t>(count)}, kReadBackFirstSample, readBack);
    Equalise(design, readBack, z);
    std::array<double, 40> response;
    EqualisedResponse(design, 3, -20, response);
    const double power = NoisePower(3.0);
    allocation_counter::Stop();
    EXPECT_EQ(allocation_counter::Allocations(), 0);
    EXPECT_GT(power, 0);
}

}  // namespace
