// Tests of the channel model: pulse-response table, generator, synthesis.
//
// The generator's state is process-wide, so every test that draws starts from
// the state captured when the process entered its static initialisers (after
// the channel model's own start-up step) and the tests run in any order.
#include "main_window/simulation/channel_model.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

// Ordinary (default-priority) static initialisation runs after the channel
// model's start-up step, so this is the state that main() sees.
const uint32_t kStateAtEntry = RandomState;

constexpr uint32_t LcgStep(uint32_t s)
{
    return s * 22695477u + 1u;
}

// Half a unit in the sixth significant digit of v.
double SixDigitTolerance(double v)
{
    return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 5);
}

// The pulse-response recipe evaluated in type T: T = float is the
// single-precision variant, T = long double the wider one.
template <typename T> void PulseResponseIn(float out[kPulseLength])
{
    const T pi = static_cast<T>(3.141592653589793);
    for (int j = 0; j < kPulseLength; ++j) {
        const float x = static_cast<float>(static_cast<T>(kPulseOrigin - j) * static_cast<T>(0.1));
        float u[4];
        u[0] = static_cast<float>(pi * x);
        for (int k = 1; k < 4; ++k)
            u[k] = static_cast<float>(u[k - 1] + pi);
        const T weight[4] = {1, 3, 3, 1};
        float p = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const T s = static_cast<T>(std::sin(static_cast<double>(u[k])));
            p = u[k] == 0.0f ? static_cast<float>(p + weight[k])
                             : static_cast<float>(s * weight[k] / u[k] + p);
        }
        out[j] = p;
    }
}

int ArgMax(const float* v, int n)
{
    return static_cast<int>(std::max_element(v, v + n) - v);
}
int ArgMin(const float* v, int n)
{
    return static_cast<int>(std::min_element(v, v + n) - v);
}

TEST(PulseResponse, MatchesReferenceTable)
{
    ComputePulseResponse();
    struct Case {
        int j;
        double value;
    };
    const Case cases[] = {
        {90, 2.03718},
        {110, 2.03718},
        {95, 3.00000},
        {105, 3.00000},
        {100, 3.39531},
        {80, 0.291026},
        {120, 0.291026},
        {75, 7.58910e-8},
        {125, 7.58910e-8},
        {128, -0.0364171},
        {0, 0.000195874},
        {199, 0.000194010},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PulseResponse[c.j], c.value, SixDigitTolerance(c.value)) << "j = " << c.j;
    EXPECT_EQ(PulseResponse[kPulseOrigin], 1.0f);  // through the exact-zero rule, not by rounding
    EXPECT_EQ(ArgMax(PulseResponse, kPulseLength), 100);
    EXPECT_EQ(ArgMin(PulseResponse, kPulseLength), 128);
}

// At whole bit periods the response is the E2PR4 target 1, 3, 3, 1 and
// (almost) nothing elsewhere; the eye's seven levels rest on this.
TEST(PulseResponse, SamplesAtBitPeriodsAreTheTarget)
{
    ComputePulseResponse();
    for (int j = 5; j < kPulseLength; j += kSamplesPerBit) {
        const double target = j == 85 || j == 115 ? 1.0 : j == 95 || j == 105 ? 3.0 : 0.0;
        EXPECT_NEAR(PulseResponse[j], target, 1e-6) << "j = " << j;
    }
}

// Double and wider evaluation agree to the bit; single precision does not.
// This pins the table's last bits without storing them.
TEST(PulseResponse, EvaluatedInDoubleNotSingle)
{
    ComputePulseResponse();
    float wide[kPulseLength], single[kPulseLength];
    PulseResponseIn<long double>(wide);
    PulseResponseIn<float>(single);
    EXPECT_EQ(std::memcmp(wide, PulseResponse, sizeof wide), 0);
    int differing = 0;
    for (int j = 0; j < kPulseLength; ++j)
        differing += single[j] != PulseResponse[j];
    EXPECT_GT(differing, 100);
}

TEST(NextRandom, StartUpStepsOnceFromOne)
{
    EXPECT_EQ(kStateAtEntry, LcgStep(1));
}

TEST(NextRandom, FirstDrawsOfTheProgram)
{
    RandomState = kStateAtEntry;
    std::string parity;
    int first = NextRandom();
    parity += first % 2 ? 'o' : 'e';
    for (int k = 1; k < 10; ++k)
        parity += NextRandom() % 2 ? 'o' : 'e';
    EXPECT_EQ(first, 130);
    EXPECT_EQ(parity, "eeeeoooeee");
}

TEST(NextRandom, StaysInFifteenBits)
{
    RandomState = kStateAtEntry;
    int lo = 32767, hi = 0;
    for (int k = 0; k < 1 << 17; ++k) {
        const int r = NextRandom();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
}

// Replays the kBitCells draws of a synthesis that started from `state` and checks
// the waveform against them: at each ideal sampling instant n = 10m + 5 the
// signal is s[m-8] + 3 s[m-9] + 3 s[m-10] + s[m-11], s[c] being the sign of
// the transition in cell c (0 if none). Returns the transition count and
// collects the levels seen.
struct Replay {
    int transitions = 0;
    int sign[kBitCells] = {};
    uint32_t stateAfter = 0;
};

Replay ReplaySynthesis(uint32_t state)
{
    Replay r;
    int amplitude = -1;
    for (int c = 0; c < kBitCells; ++c) {
        state = LcgStep(state);
        if (((state >> 16) & 1) == 0) {
            amplitude = -amplitude;
            r.sign[c] = amplitude;
            ++r.transitions;
        }
    }
    r.stateAfter = state;
    return r;
}

void ExpectWaveformFollows(const Replay& r, std::set<int>* levels)
{
    auto s = [&](int c) { return c >= 0 && c < kBitCells ? r.sign[c] : 0; };
    for (int m = 0; m < kWaveformLength / kSamplesPerBit; ++m) {
        const int level = s(m - 8) + 3 * s(m - 9) + 3 * s(m - 10) + s(m - 11);
        ASSERT_NEAR(Waveform[kSamplesPerBit * m + 5], level, 1e-6)
            << "n = " << kSamplesPerBit * m + 5;
        levels->insert(level);
    }
    for (int n = kWaveformLength - kSamplesPerBit; n < kWaveformLength; ++n)
        EXPECT_EQ(Waveform[n], 0.0f) << "n = " << n;
    for (float v : Waveform)
        ASSERT_LT(std::fabs(v), 3.5f);
}

class Synthesis : public ::testing::Test {
protected:
    void SetUp() override
    {
        ComputePulseResponse();
        RandomState = kStateAtEntry;
        std::fill(std::begin(Waveform), std::end(Waveform), 9.0f);  // must be cleared
    }
};

TEST_F(Synthesis, FirstAfterStartUp)
{
    const Replay r = ReplaySynthesis(RandomState);
    SynthesizeWaveform();
    EXPECT_EQ(RandomState, r.stateAfter);  // exactly one draw per cell
    EXPECT_EQ(r.transitions, 382);
    const int firstCells[10] = {+1, -1, +1, -1, 0, 0, 0, +1, -1, +1};
    EXPECT_TRUE(std::equal(firstCells, firstCells + 10, r.sign));
    EXPECT_EQ(Waveform[0], PulseResponse[0]);
    std::set<int> levels;
    ExpectWaveformFollows(r, &levels);
    EXPECT_EQ(levels, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
}

TEST_F(Synthesis, SecondContinuesTheSequenceAndDiffers)
{
    SynthesizeWaveform();
    static float first[kWaveformLength];
    std::copy(std::begin(Waveform), std::end(Waveform), first);
    const Replay r = ReplaySynthesis(RandomState);
    SynthesizeWaveform();
    EXPECT_NE(std::memcmp(first, Waveform, sizeof first), 0);
    std::set<int> levels;
    ExpectWaveformFollows(r, &levels);
    EXPECT_EQ(levels.size(), 7u);

    RandomState = kStateAtEntry;  // as at a restart of the program
    SynthesizeWaveform();
    EXPECT_EQ(std::memcmp(first, Waveform, sizeof first), 0);
}

TEST_F(Synthesis, NothingAllocates)
{
    allocation_counter::Start();
    ComputePulseResponse();
    SynthesizeWaveform();
    (void)NextRandom();
    allocation_counter::Stop();
    EXPECT_EQ(allocation_counter::Allocations(), 0);
}

// A target's table by the recipe's steps written out here: x shifted and
// rounded to float, the arguments chained by pi, a coefficient of 1 as
// sin(u) / u and any other as sin(u) * c / u, the exact zero as P + c.
void TargetRecipe(std::span<const double> c, double shift, float out[kPulseLength])
{
    const double pi = 3.141592653589793;
    for (int j = 0; j < kPulseLength; ++j) {
        const float x = static_cast<float>((kPulseOrigin - j) * 0.1 + shift);
        float u = static_cast<float>(pi * static_cast<double>(x));
        float p = 0.0f;
        for (size_t k = 0; k < c.size(); ++k) {
            if (k > 0)
                u = static_cast<float>(static_cast<double>(u) + pi);
            const double ud = u;
            if (u == 0.0f)
                p = static_cast<float>(static_cast<double>(p) + c[k]);
            else if (c[k] == 1)
                p = static_cast<float>(std::sin(ud) / ud + static_cast<double>(p));
            else
                p = static_cast<float>(std::sin(ud) * c[k] / ud + static_cast<double>(p));
        }
        out[j] = p;
    }
}

struct TargetCase {
    PartialResponseTarget target;
    std::vector<double> coefficients;
};
const TargetCase kTargets[] = {
    {PartialResponseTarget::Pr4, {1, 1}},
    {PartialResponseTarget::Epr4, {1, 2, 1}},
    {PartialResponseTarget::E2pr4, {1, 3, 3, 1}},
};

TEST(PulseResponse, EachTargetIsTheRecipeWithItsCoefficientsAndE2pr4TheTableOfOld)
{
    ComputePulseResponse();
    float old[kPulseLength];
    std::copy(std::begin(PulseResponse), std::end(PulseResponse), old);
    for (const TargetCase& t : kTargets) {
        SCOPED_TRACE(t.coefficients.size());
        EXPECT_EQ(Target(t.target).transition.size(), t.coefficients.size());
        EXPECT_EQ(Target(t.target).topLevel, int(t.coefficients.size()) - 1);
        float recipe[kPulseLength];
        TargetRecipe(t.coefficients, 0, recipe);
        ComputePulseResponse(t.target);
        EXPECT_EQ(std::memcmp(recipe, PulseResponse, sizeof recipe), 0);
        for (size_t k = 0; k < t.coefficients.size() + 3; ++k) {
            const double want = k < t.coefficients.size() ? t.coefficients[k] : 0.0;
            EXPECT_NEAR(PulseResponse[kPulseOrigin + 10 * int(k)], want, 1e-6) << "k = " << k;
        }
        // Moved by a fraction of a bit period, the same steps.
        for (const double shift : {0.05, -0.137, 0.5}) {
            TargetRecipe(t.coefficients, shift, recipe);
            for (int j = 0; j < kPulseLength; ++j) {
                const float moved
                    = TargetResponse(Target(t.target).transition, (kPulseOrigin - j) * 0.1 + shift);
                ASSERT_EQ(std::bit_cast<uint32_t>(moved), std::bit_cast<uint32_t>(recipe[j]))
                    << "j = " << j << " shift " << shift;
            }
        }
    }
    ComputePulseResponse(PartialResponseTarget::E2pr4);
    EXPECT_EQ(std::memcmp(old, PulseResponse, sizeof old), 0) << "bit for bit";
}

TEST_F(Synthesis, IsItsWalkOverTheCellsAddingTheTableAtEachTransition)
{
    SynthesizeWaveform();
    static float plain[kWaveformLength];
    std::copy(std::begin(Waveform), std::end(Waveform), plain);
    const uint32_t after = RandomState;
    RandomState = kStateAtEntry;
    std::fill(std::begin(Waveform), std::end(Waveform), 0.0f);
    int transitions = 0;
    WalkTransitions([&](int start, float amplitude) {
        ++transitions;
        AddPulseSamples(Waveform + start, PulseResponse, amplitude);
    });
    EXPECT_EQ(RandomState, after);
    EXPECT_EQ(transitions, 382);
    EXPECT_EQ(std::memcmp(plain, Waveform, sizeof plain), 0);
}

}  // namespace
