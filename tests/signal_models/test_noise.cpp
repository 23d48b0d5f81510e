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

// A model of the generator from its definitions: PCG32 as its reference
// seeds and steps it (pcg32_srandom_r, pcg32_random_r: XSH-RR output), two
// outputs to a uniform of 53 bits (27 high, 26 low), Marsaglia's polar
// method for a pair of deviates, u * f first.
class ModelGenerator {
public:
    ModelGenerator(uint64_t seed, uint64_t stream) : FIncrement((stream << 1) | 1u)
    {
        Bits();
        FState += seed;
        Bits();
    }
    std::vector<double> Deviates(size_t n)
    {
        std::vector<double> deviates;
        while (deviates.size() < n) {
            double u, v, s;
            do {
                u = Uniform();
                v = Uniform();
                s = u * u + v * v;
            } while (s >= 1 || s == 0);
            const double f = std::sqrt(-2 * std::log(s) / s);
            deviates.push_back(u * f);
            deviates.push_back(v * f);
        }
        deviates.resize(n);
        return deviates;
    }

private:
    uint32_t Bits()
    {
        const uint64_t old = FState;
        FState = old * 6364136223846793005ULL + FIncrement;
        const auto xorshifted = uint32_t(((old >> 18) ^ old) >> 27);
        const auto rot = uint32_t(old >> 59);
        return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
    }
    double Uniform()
    {
        const uint64_t a = Bits() >> 5, b = Bits() >> 6;
        return 2 * (double(a * 67108864 + b) / 9007199254740992.0) - 1;
    }

    uint64_t FState = 0;
    uint64_t FIncrement;
};

// The noisy samples as the ratio defines them: SNR = 10 log10(P / variance),
// P the mean square of the 8000 noiseless samples (over n, not n - 1), each
// deviate of the model scaled by the standard deviation, added in double and
// rounded to float once.
TEST_F(NoiseOnTheWaveform, TheNoisySamplesAreTheModelsDeviatesAtTheRatiosVariance)
{
    for (const double snr : {20.0, 6.5}) {
        SCOPED_TRACE(snr);
        Restart();
        SynthesizeWith(snr);
        const float* noiseless = FNoise.Noiseless();
        double power = 0;
        for (size_t i = 0; i < kSamples; ++i)
            power += double(noiseless[i]) * double(noiseless[i]);
        power /= double(kSamples);
        const double sigma = std::sqrt(power / std::pow(10.0, snr / 10));
        const std::vector<double> deviates
            = ModelGenerator(GaussianNoise::kSeed, GaussianNoise::kStream).Deviates(kSamples);
        Signal expected(kSamples);
        for (size_t i = 0; i < kSamples; ++i)
            expected[i] = float(double(noiseless[i]) + sigma * deviates[i]);
        EXPECT_TRUE(BitEqual(expected, FNoise.Unlimited()));
    }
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
