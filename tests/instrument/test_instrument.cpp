// The instrument's new waveform: the target's waveform and eyes, jitter and
// then noise on it, the same at every start, every random stream keyed by
// the seed.
#include "instrument/instrument.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "signal_models/eye_opening.h"
#include "tests/support/first_waveform.h"
#include "tests/support/random_sequence.h"
#include "tests/support/tiny_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A jittered waveform without noise can stray past the picture's rows (here
// the seed's offsets reach beyond +-5): it is drawn limited to them like a
// noisy one, and forty frames of it stay within the layer.
TEST(FirstWaveformOfTheInstrument, AJitteredWaveformIsDrawnWithinThePicturesRows)
{
    const FirstWaveform made({.jitterPercent = 50, .snrDb = std::nullopt, .seed = 6});
    const auto [lowest, highest]
        = std::minmax_element(made.unlimited.begin(), made.unlimited.end());
    ASSERT_TRUE(*lowest < kLowestShownValue || *highest > kHighestShownValue)
        << "jitter that leaves the picture";
    for (size_t i = 0; i < kWaveformLength; ++i)
        ASSERT_EQ(
            made.waveform[i], std::clamp(made.unlimited[i], kLowestShownValue, kHighestShownValue))
            << "sample " << i;
    raster_test::TinyLayer layer(504, 400);
    for (int frame = 0; frame < 40; ++frame)
        DrawEyeFrame(layer.Rows());
    EXPECT_EQ(layer.GuardMismatches(), "");
}

// The deviates of a generator, and how far two runs of them go together.
std::vector<double> Deviates(GaussianNoise generator, int n)
{
    std::vector<double> values(static_cast<size_t>(n));
    for (double& v : values)
        v = generator.Next();
    return values;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const auto n = double(a.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ma += a[i] / n;
        mb += b[i] / n;
    }
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// The noise the waveform carries: the signal less the waveform without it.
std::vector<double> NoiseOf(const FirstWaveform& made)
{
    const float* noiseless = made.Instrument().noise.Noiseless();
    std::vector<double> noise(kWaveformLength);
    for (size_t i = 0; i < kWaveformLength; ++i)
        noise[i] = double(made.unlimited[i]) - double(noiseless[i]);
    return noise;
}

// The correlation of n independent pairs is about normal with standard
// deviation 1 / sqrt(n): five of those bound it but once in millions.
double IndependenceBound(size_t n)
{
    return 5 / std::sqrt(double(n));
}

TEST(SeedOfTheInstrument, OneIsTheProgramsOwnStartForTheBitsTheNoiseAndTheJitter)
{
    const FirstWaveform own({.jitterPercent = 5, .snrDb = 20});
    const FirstWaveform one({.jitterPercent = 5, .snrDb = 20, .seed = 1});
    EXPECT_TRUE(BitEqual(one.unlimited, own.unlimited));
    EXPECT_TRUE(BitEqual(one.clean, own.clean));
    EXPECT_EQ(one.stateAfter, own.stateAfter);
    EXPECT_EQ(GaussianNoise::KeyedSeed(1), GaussianNoise::kSeed);
}

// Another seed draws other bits, other noise and other jitter, none of them
// related to the key 1's or to each other.
TEST(SeedOfTheInstrument, EveryKeyDrawsNoiseAndJitterOfItsOwn)
{
    const FirstWaveform one({.snrDb = 20, .seed = 1});
    const FirstWaveform two({.snrDb = 20, .seed = 2});
    EXPECT_NE(two.stateAfter, one.stateAfter);
    EXPECT_LT(
        std::abs(Correlation(NoiseOf(one), NoiseOf(two))), IndependenceBound(kWaveformLength));

    constexpr int n = 20'000;
    const uint32_t keys[] = {0, 1, 2, 3, 4294967295u};
    std::vector<std::vector<double>> streams;
    const uint32_t saved = RandomState;
    for (const uint32_t key : keys) {
        auto instrument = std::make_unique<TInstrument>();
        instrument->Seed(key);
        streams.push_back(Deviates(instrument->noise.generator, n));
        streams.push_back(Deviates(instrument->jitter.generator, n));
    }
    RandomState = saved;
    for (size_t a = 0; a < streams.size(); ++a)
        for (size_t b = a + 1; b < streams.size(); ++b)
            EXPECT_LT(std::abs(Correlation(streams[a], streams[b])), IndependenceBound(n))
                << "key " << keys[a / 2] << (a % 2 ? " jitter" : " noise") << " with key "
                << keys[b / 2] << (b % 2 ? " jitter" : " noise");
}

// Jitter draws nothing of the noise's stream nor noise of the jitter's, and
// neither of the program's bits.
TEST(SeedOfTheInstrument, NoToolMovesAnothersNumbers)
{
    const FirstWaveform both({.jitterPercent = 5, .snrDb = 20, .seed = 2});
    const FirstWaveform noise({.snrDb = 20, .seed = 2});
    const FirstWaveform jitter({.jitterPercent = 5, .snrDb = std::nullopt, .seed = 2});
    EXPECT_EQ(both.stateAfter, noise.stateAfter);
    EXPECT_EQ(both.stateAfter, jitter.stateAfter);
    EXPECT_EQ(Deviates(both.Instrument().noise.generator, 8),
        Deviates(noise.Instrument().noise.generator, 8));
    EXPECT_EQ(Deviates(both.Instrument().jitter.generator, 8),
        Deviates(jitter.Instrument().jitter.generator, 8));
    EXPECT_NE(Deviates(both.Instrument().noise.generator, 8),
        Deviates(jitter.Instrument().noise.generator, 8))
        << "the noise drew its deviates";
}

}  // namespace

namespace {

// The Lorentzian channel's first waveform: the same transitions as the
// ideal channel's, equalised onto the target's levels as closely as its
// design says, and noise of the channel's own power on the read-back.
TEST(FirstWaveformOfTheInstrument, OnTheLorentzianChannelStandsOnTheTargetsLevels)
{
    for (const PartialResponseTarget target : kTargets) {
        const TargetInfo& info = Target(target);
        SCOPED_TRACE(info.caption);
        const FirstWaveform ideal({.target = target, .jitterPercent = 0, .snrDb = std::nullopt});
        auto instrument = std::make_unique<TInstrument>();
        RandomState = random_sequence::kStateAtEntry;
        instrument->target = target;
        instrument->SetChannel(LorentzianSettings{2.5, 21});
        instrument->NewWaveform();
        EXPECT_EQ(RandomState, ideal.stateAfter) << "the same draws as the ideal channel";
        ASSERT_NE(instrument->WaveformEqualiser(), nullptr);
        const EqualiserDesign& design = *instrument->WaveformEqualiser();
        EXPECT_EQ(std::memcmp(instrument->Signal(), instrument->Clean(), 8000 * sizeof(float)), 0)
            << "without jitter or noise the signal is its clean twin";
        // At the instants the clean twin is the ideal channel's level plus
        // the misequalisation, whose mean square the design gives.
        double squares = 0;
        int instants = 0;
        for (int n = 205; n <= 7205; n += 10, ++instants) {
            const double error = double(instrument->Clean()[n]) - double(ideal.clean[size_t(n)]);
            squares += error * error;
        }
        const double measured = squares / instants;
        EXPECT_GT(measured, design.misequalisation / 3);
        EXPECT_LT(measured, design.misequalisation * 3);

        // Noise: at 20 dB of the channel's power, lifted by the noise gain.
        instrument->noise.snrDb = 20;
        instrument->SetChannel(LorentzianSettings{2.5, 21});
        RandomState = random_sequence::kStateAtEntry;
        instrument->NewWaveform();
        const EqualiserDesign& noisy = *instrument->WaveformEqualiser();
        EXPECT_GT(noisy.noiseVariance, 0) << "designed for the noise";
        EXPECT_EQ(noisy.noiseVariance, NoisePower(2.5) / 100);
        double noise = 0;
        instants = 0;
        for (int n = 205; n <= 7205; n += 10, ++instants) {
            const double e = double(instrument->Signal()[n]) - double(instrument->Clean()[n]);
            noise += e * e;
        }
        const double expected = noisy.noiseVariance * noisy.noiseGain;
        EXPECT_GT(noise / instants, 0.6 * expected);
        EXPECT_LT(noise / instants, 1.6 * expected);
    }
}

}  // namespace
