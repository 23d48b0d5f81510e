// Noise on the waveform: its generator, its variance, that it leaves the
// program's random sequence and the noiseless default alone, and that no
// noisy value is drawn outside the picture.
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "signal_models/noise.h"
#include "tests/support/random_sequence.h"
#include "tests/support/tiny_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

using random_sequence::kStateAtEntry;
constexpr size_t kSamples = std::size(Waveform);

using Signal = std::vector<float>;

Signal Copy(const float* samples)
{
    return Signal(samples, samples + kSamples);
}

bool BitEqual(const Signal& a, const float* b)
{
    return std::memcmp(a.data(), b, kSamples * sizeof(float)) == 0;
}

// Every test starts from the program's state at entry with a fresh noise
// generator, and puts the process-wide state back.
class NoiseOnTheWaveform : public testing::Test {
protected:
    void SetUp() override
    {
        ComputePulseResponse();
        Restart();
    }
    void TearDown() override { RandomState = FSavedState; }

    void Restart()
    {
        RandomState = kStateAtEntry;
        FNoise.generator = GaussianNoise();
    }
    void SynthesizeWith(std::optional<double> snrDb)
    {
        FNoise.snrDb = snrDb;
        SynthesizeWaveform();
        FNoise.Apply(false);
    }

    WaveformNoise FNoise;

private:
    uint32_t FSavedState = RandomState;
};

TEST(GaussianNoise, IsTheSameSequenceEveryTimeWithMeanZeroAndVarianceOne)
{
    GaussianNoise a, b, other(12345);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i)
        first.push_back(a.Next());
    int same = 0, sameAsOther = 0;
    for (const double v : first) {
        same += b.Next() == v;
        sameAsOther += other.Next() == v;
    }
    EXPECT_EQ(same, 1000);
    EXPECT_EQ(sameAsOther, 0);

    constexpr int n = 400'000;
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        const double v = a.Next();
        sum += v;
        squares += v * v;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.005);
    EXPECT_NEAR(squares / n, 1.0, 0.01);
}

// The first deviates of the fixed seed, bit for bit, as computed once and
// kept: each accepted polar pair gives u * f first and v * f second, so a
// generator that dropped, reordered or swapped a half of the pair (or
// changed its uniforms) fails here.
TEST(GaussianNoise, TheFirstDeviatesOfTheFixedSeedAreTheStoredOnes)
{
    constexpr double kStored[] = {-0x1.cfb55bdd2ecc3p-1, -0x1.b9eead8494c7bp-3,
        0x1.08139ee0dee64p-1, -0x1.c2b5c429e869fp-1, -0x1.5e016b6ff860ep+0, -0x1.f1999aab287bfp-2,
        -0x1.35ae369531ccp-1, 0x1.25bc2d6668d19p+0};
    GaussianNoise noise;
    for (size_t i = 0; i < std::size(kStored); ++i)
        EXPECT_EQ(noise.Next(), kStored[i]) << "deviate " << i;
}

TEST_F(NoiseOnTheWaveform, OffLeavesTheWaveformAsSynthesised)
{
    SynthesizeWaveform();
    const Signal plain = Copy(Waveform);
    const uint32_t after = RandomState;
    Restart();
    SynthesizeWith(std::nullopt);
    EXPECT_TRUE(BitEqual(plain, Waveform));
    EXPECT_EQ(RandomState, after);
    EXPECT_FALSE(FNoise.WaveformSnrDb());
    EXPECT_EQ(FNoise.Noiseless(), Waveform);
    EXPECT_EQ(FNoise.Unlimited(), Waveform);
}

TEST_F(NoiseOnTheWaveform, HasTheAskedVarianceAndLeavesTheRandomSequenceAlone)
{
    SynthesizeWaveform();
    const Signal plain = Copy(Waveform);
    const uint32_t after = RandomState;

    Restart();
    SynthesizeWith(14);
    EXPECT_EQ(RandomState, after)
        << "the transitions and trace positions are drawn as without noise";
    EXPECT_EQ(FNoise.WaveformSnrDb(), 14);
    EXPECT_TRUE(BitEqual(plain, FNoise.Noiseless()));
    double noisePower = 0;
    for (size_t i = 0; i < kSamples; ++i) {
        const double noise = double(FNoise.Unlimited()[i]) - double(plain[i]);
        noisePower += noise * noise;
    }
    noisePower /= kSamples;
    EXPECT_NEAR(noisePower / (MeanSquare(plain) / std::pow(10.0, 1.4)), 1.0, 0.04);

    const Signal noisy = Copy(FNoise.Unlimited());
    Restart();
    SynthesizeWith(14);
    EXPECT_TRUE(BitEqual(noisy, FNoise.Unlimited())) << "a run is the same every time";
    RandomState = kStateAtEntry;
    SynthesizeWith(14);
    EXPECT_FALSE(BitEqual(noisy, FNoise.Unlimited())) << "the noise generator runs on";
}

// The trace pixels of row y of a 504 x 400 layer's picture.
long TracePixels(raster_test::TinyLayer& layer, int y)
{
    long count = 0;
    for (int x = 0; x < int(kPictureWidth); ++x)
        count += layer.At(x, y) == kTraceIndex;
    return count;
}

TEST_F(NoiseOnTheWaveform, NoisyValuesAreDrawnOnThePictureOnly)
{
    EXPECT_EQ(SampleRow(kLowestShownValue), 0);
    EXPECT_EQ(SampleRow(kHighestShownValue), 399);
    EXPECT_EQ(SampleRow(std::nextafter(kHighestShownValue, 10.0f)), 400);

    SynthesizeWith(-6);
    const auto [lowest, highest]
        = std::minmax_element(FNoise.Unlimited(), FNoise.Unlimited() + kSamples);
    ASSERT_LT(SampleRow(*lowest), 0) << "noise strong enough to leave the picture";
    ASSERT_GT(SampleRow(*highest), 399);
    EXPECT_EQ(*std::min_element(std::begin(Waveform), std::end(Waveform)), kLowestShownValue);
    EXPECT_EQ(*std::max_element(std::begin(Waveform), std::end(Waveform)), kHighestShownValue);

    raster_test::TinyLayer layer(504, 400);
    for (int frame = 0; frame < 40; ++frame)
        DrawEyeFrame(layer.Rows());
    EXPECT_EQ(layer.GuardMismatches(), "");
    for (int y = 0; y < 400; ++y)
        for (int x = int(kPictureWidth); x < 504; ++x)
            ASSERT_EQ(layer.At(x, y), raster_test::kBackground) << "beyond the picture at y " << y;
    EXPECT_GT(TracePixels(layer, 1), 0) << "traces reach the bottom";
    EXPECT_GT(TracePixels(layer, 398), 0) << "and the top";
}

}  // namespace
