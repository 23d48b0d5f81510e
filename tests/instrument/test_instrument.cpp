// The instrument's new waveform: the target's waveform and eyes, jitter and
// then noise on it, the same at every start.
#include "instrument/instrument.h"
#include "main_window/simulation/channel_model.h"
#include "signal_models/eye_opening.h"
#include "tests/support/first_waveform.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

using random_sequence::kStateAtEntry;
using Signal = std::vector<float>;

bool BitEqual(const Signal& a, const Signal& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

constexpr PartialResponseTarget kTargets[]
    = {PartialResponseTarget::Pr4, PartialResponseTarget::Epr4, PartialResponseTarget::E2pr4};

TEST(FirstWaveformOfTheInstrument,
    EachTargetHasItsEyesOneHighWithoutNoiseAndJitterZeroIsThePlainWaveform)
{
    for (const PartialResponseTarget target : kTargets) {
        const int top = Target(target).topLevel;
        SCOPED_TRACE(top);
        const FirstWaveform made({.target = target, .jitterPercent = 0, .snrDb = std::nullopt});
        EXPECT_FALSE(made.Instrument().jitter.WaveformJittered());
        ComputePulseResponse(target);
        RandomState = kStateAtEntry;
        SynthesizeWaveform();
        EXPECT_TRUE(BitEqual(made.waveform, Signal(Waveform, Waveform + kWaveformLength)));
        EXPECT_TRUE(BitEqual(made.clean, made.waveform));
        std::set<long> levels;
        for (int n = 205; n <= 7205; n += 10)
            levels.insert(std::lround(made.waveform[size_t(n)]));
        EXPECT_EQ(int(levels.size()), 2 * top + 1);
        EXPECT_EQ(made.eyes.count, 2 * top);
        int k = 1;
        for (const EyeOpening& eye : made.eyes) {
            EXPECT_EQ(
                DescribeEye(k, eye).substr(0, 20), "eye " + std::to_string(k) + ": height 1.000 ");
            EXPECT_GT(eye.width, 0.0);
            ++k;
        }
    }
    const FirstWaveform e2pr4(
        {.target = PartialResponseTarget::E2pr4, .jitterPercent = 0, .snrDb = std::nullopt});
    const auto own = MeasureEyes(e2pr4.unlimited.data(), e2pr4.clean.data(), 3);
    for (int k = 0; k < kEyeCount; ++k)
        EXPECT_EQ(
            DescribeEye(k + 1, own[size_t(k)]), DescribeEye(k + 1, e2pr4.eyes.eyes[size_t(k)]));
}

TEST(FirstWaveformOfTheInstrument, JitterThenNoiseIsTheSameAtEveryStart)
{
    const auto make = [] {
        const FirstWaveform made({.jitterPercent = 5, .snrDb = 20});
        const WaveformNoise& noise = made.Instrument().noise;
        return std::pair(
            made.unlimited, Signal(noise.Noiseless(), noise.Noiseless() + kWaveformLength));
    };
    const auto [first, firstNoiseless] = make();
    const auto [second, secondNoiseless] = make();
    EXPECT_TRUE(BitEqual(first, second));
    EXPECT_TRUE(BitEqual(firstNoiseless,
        FirstWaveform(
            {.target = PartialResponseTarget::E2pr4, .jitterPercent = 5, .snrDb = std::nullopt})
            .waveform))
        << "the noise goes on the jittered waveform";
    EXPECT_FALSE(BitEqual(first, firstNoiseless));
}

TEST(FirstWaveformOfTheInstrument, AtFivePercentEveryEyeIsNarrowerAndLower)
{
    for (const PartialResponseTarget target : kTargets) {
        SCOPED_TRACE(Target(target).topLevel);
        const FirstWaveform plain({.target = target, .jitterPercent = 0, .snrDb = std::nullopt});
        const FirstWaveform jittered({.target = target, .jitterPercent = 5, .snrDb = std::nullopt});
        ASSERT_EQ(jittered.eyes.count, plain.eyes.count);
        for (int k = 0; k < plain.eyes.count; ++k) {
            EXPECT_LT(jittered.eyes.eyes[size_t(k)].height, plain.eyes.eyes[size_t(k)].height)
                << "eye " << k + 1;
            EXPECT_LT(jittered.eyes.eyes[size_t(k)].width, plain.eyes.eyes[size_t(k)].width)
                << "eye " << k + 1;
        }
    }
}

}  // namespace
