// Eye heights and widths: hand-made signals whose crossings are known, the
// first noiseless waveform, and eyes that noise closes.
#include "main_window/simulation/channel_model.h"
#include "signal_models/eye_opening.h"
#include "signal_models/noise.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

using random_sequence::kStateAtEntry;
constexpr int kFirstInstant = 205;

// A signal whose sampling instants 205, 215, ... take the levels of
// pattern in turn, repeated, with straight lines between instants.
std::vector<float> Levels(const std::vector<int>& pattern)
{
    const auto level = [&](long k) {
        const long n = static_cast<long>(pattern.size());
        return pattern[static_cast<size_t>(((k % n) + n) % n)];
    };
    std::vector<float> signal(std::size(Waveform));
    for (size_t m = 0; m < signal.size(); ++m) {
        const double p = (static_cast<double>(m) - kFirstInstant) / 10.0;
        const long k = static_cast<long>(std::floor(p));
        const double t = p - static_cast<double>(k);
        signal[m] = static_cast<float>(level(k) + t * (level(k + 1) - level(k)));
    }
    return signal;
}

TEST(EyeOpening, SteepTransitionsNarrowTheEyesWhereTheyCrossTheThresholds)
{
    // Steps of one level leave every eye a whole bit period wide.
    const std::vector<float> steps = Levels({3, 2, 1, 0, -1, -2, -3, -2, -1, 0, 1, 2});
    for (const EyeOpening& eye : MeasureEyes(steps.data(), steps.data(), 3)) {
        EXPECT_NEAR(eye.height, 1.0, 1e-6);
        EXPECT_NEAR(eye.width, 1.0, 1e-5);
    }
    // A fall from 3 to -3 within one bit period meets the threshold t
    // (3 - t) / 6 of a period after the instant at 3, and (t + 3) / 6 before
    // the one at -3; the other edge of each eye stays half a period away.
    const std::vector<float> fall = Levels({3, -3, -2, -1, 0, 1, 2});
    const double widths[kEyeCount] = {
        0.5 + 0.5 / 6, 0.5 + 1.5 / 6, 0.5 + 2.5 / 6, 0.5 + 2.5 / 6, 0.5 + 1.5 / 6, 0.5 + 0.5 / 6};
    const auto eyes = MeasureEyes(fall.data(), fall.data(), 3);
    for (int k = 0; k < kEyeCount; ++k) {
        EXPECT_NEAR(eyes[size_t(k)].height, 1.0, 1e-6) << "eye " << k + 1;
        EXPECT_NEAR(eyes[size_t(k)].width, widths[k], 1e-5) << "eye " << k + 1;
    }
}

TEST(EyeOpening, AnEyeWhoseLevelsDoNotBothOccurIsNotMeasured)
{
    const std::vector<float> signal = Levels({1, 0});
    const auto eyes = MeasureEyes(signal.data(), signal.data(), 3);
    EXPECT_EQ(DescribeEye(3, eyes[2]), "eye 3: height 1.000 width 1.000");
    for (const int k : {1, 2, 4, 5, 6})
        EXPECT_EQ(DescribeEye(k, eyes[size_t(k - 1)]),
            "eye " + std::to_string(k) + ": height n/a width n/a");
}

// The instants run from 205 to 7205, the last a trace can show: a sample
// pulled a quarter of a level towards its threshold lowers the eye it
// borders there, and at the samples just outside the run (195, 7215) it
// lowers nothing.
TEST(EyeOpening, EveryInstantFrom205To7205CountsAndNoOther)
{
    // The staircase's instant k lies at its level pattern[k % 12]: 205 at 3,
    // 7205 at -1, 195 at 2 and 7215 at -2.
    const std::vector<float> steps = Levels({3, 2, 1, 0, -1, -2, -3, -2, -1, 0, 1, 2});
    struct Case {
        size_t sample;
        float pull;  // towards the eye below (-) or above (+)
        int eye;     // the eye it borders
        double height;
    };
    const Case cases[] = {
        {205, -0.25f, 1, 0.75},
        {7205, 0.25f, 4, 0.75},
        {195, -0.25f, 2, 1.0},
        {7215, 0.25f, 5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        std::vector<float> signal = steps;
        signal[c.sample] += c.pull;
        const auto eyes = MeasureEyes(signal.data(), steps.data(), 3);
        for (int k = 1; k <= kEyeCount; ++k)
            EXPECT_NEAR(eyes[size_t(k - 1)].height, k == c.eye ? c.height : 1.0, 1e-6)
                << "eye " << k;
    }
}

class EyesOfTheFirstWaveform : public testing::Test {
protected:
    void SetUp() override { ComputePulseResponse(); }
    void TearDown() override { RandomState = FSavedState; }

    EyeOpenings Measure(std::optional<double> snrDb)
    {
        RandomState = kStateAtEntry;
        FNoise = {};
        FNoise.snrDb = snrDb;
        SynthesizeWaveform();
        FNoise.Apply(false);
        return MeasureEyes(FNoise.Unlimited(), FNoise.Noiseless(), 3);
    }

private:
    uint32_t FSavedState = RandomState;
    WaveformNoise FNoise;
};

TEST_F(EyesOfTheFirstWaveform, AreOneHighWithoutNoiseAndCloseAsTheNoiseGrows)
{
    const auto clean = Measure(std::nullopt);
    for (const EyeOpening& eye : clean) {
        EXPECT_NEAR(eye.height, 1.0, 1e-5);
        EXPECT_GT(eye.width, 0.0);
        EXPECT_LE(eye.width, 1.0);
    }
    // The same deviates scaled up: every eye is lower than at the ratio before.
    EyeOpenings previous = clean;
    for (const double snr : {30, 20, 14, 10, 6}) {
        const auto noisy = Measure(snr);
        for (int k = 0; k < kEyeCount; ++k)
            EXPECT_LT(noisy[size_t(k)].height, previous[size_t(k)].height)
                << "eye " << k + 1 << " at " << snr << " dB";
        previous = noisy;
    }
    for (const EyeOpening& eye : previous) {
        EXPECT_LT(eye.height, 0.0) << "closed at 6 dB";
        EXPECT_EQ(eye.width, 0.0);
    }
}

}  // namespace
