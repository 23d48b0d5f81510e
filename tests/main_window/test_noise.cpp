// Noise on the waveform: its generator, its variance, that it leaves the
// program's random sequence and the noiseless default alone, and that no
// noisy value is drawn outside the picture.
#include "main_window/channel_model.h"
#include "main_window/eye_frame.h"
#include "main_window/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Compares sample buffers from repeated synthesis runs that start at the same generator states.
// The fixture pins RandomState and gNoise, SynthesizeWith sets the ratio, synthesises and then
// adds noise, and the tests read the result through Waveform, NoiselessWaveform and
// UnlimitedWaveform. These outlive a single run, so a test copies the samples it needs before
// synthesising again. The last test draws frames from a strongly noisy waveform into a layer
// framed by guard bytes.
constexpr uint32_t StateAtEntry = 1u * 22695477u + 1u;  // start-up discards one draw
constexpr size_t Samples = std::size(Waveform);

using Signal = std::vector<float>;

// Reads exactly Samples floats from a bare pointer, so the argument must point to a whole
// waveform.
Signal Copy(const float* samples)
{
    return Signal(samples, samples + Samples);
}

// Compares representations, which is stricter than ==: 0.0 and -0.0 count as different.
bool BitEqual(const Signal& a, const float* b)
{
    return std::memcmp(a.data(), b, Samples * sizeof(float)) == 0;
}

// Every test starts from the program's state at entry with a fresh noise
// generator, and puts the process-wide state back.
class WaveformNoise : public testing::Test {
protected:
    void SetUp() override
    {
        ComputePulseResponse();
        Restart();
    }
    void TearDown() override
    {
        RandomState = FSavedState;
        gNoise = FSavedNoise;
        gNoiseSnrDb = FSavedSetting;
        // Comes after the setting is restored, so that the noise is worked out for that setting
        // and not for the test's ratio.
        AddWaveformNoise();
    }

    static void Restart()
    {
        // One step of the multiply-and-add from 1, which gives 22695478.
        RandomState = StateAtEntry;
        gNoise = GaussianNoise();
    }
    // An empty ratio means no noise. The setting must be in place before AddWaveformNoise, which
    // takes no argument.
    static void SynthesizeWith(std::optional<double> snrDb)
    {
        gNoiseSnrDb = snrDb;
        SynthesizeWaveform();
        AddWaveformNoise();
    }

private:
    // These initialisers run when the fixture is constructed, before SetUp overwrites the globals.
    uint32_t FSavedState = RandomState;
    GaussianNoise FSavedNoise = gNoise;
    std::optional<double> FSavedSetting = gNoiseSnrDb;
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

    // The mean of 400,000 draws has a standard error of about 0.0016 and their variance one of
    // about 0.0022, so both tolerances are over three standard errors wide. The sequence is fixed,
    // so the outcome does not vary between runs.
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

TEST_F(WaveformNoise, OffLeavesTheWaveformAsSynthesised)
{
    SynthesizeWaveform();
    const Signal plain = Copy(Waveform);
    const uint32_t after = RandomState;
    Restart();
    SynthesizeWith(std::nullopt);
    EXPECT_TRUE(BitEqual(plain, Waveform));
    EXPECT_EQ(RandomState, after);
    EXPECT_FALSE(WaveformSnrDb());
    // Compares addresses: without noise both accessors return Waveform itself, not a copy.
    EXPECT_EQ(NoiselessWaveform(), Waveform);
    EXPECT_EQ(UnlimitedWaveform(), Waveform);
}

TEST_F(WaveformNoise, HasTheAskedVarianceAndLeavesTheRandomSequenceAlone)
{
    SynthesizeWaveform();
    const Signal plain = Copy(Waveform);
    const uint32_t after = RandomState;

    Restart();
    SynthesizeWith(14);
    EXPECT_EQ(RandomState, after)
        << "the transitions and trace positions are drawn as without noise";
    EXPECT_EQ(WaveformSnrDb(), 14);
    EXPECT_TRUE(BitEqual(plain, NoiselessWaveform()));
    double noisePower = 0;
    for (size_t i = 0; i < Samples; ++i) {
        const double noise = double(UnlimitedWaveform()[i]) - double(plain[i]);
        noisePower += noise * noise;
    }
    noisePower /= Samples;
    // 14 dB is a power ratio of 10^1.4, about 25.1, so the noise should carry 1/25.1 of the
    // signal's mean square, within 4 %.
    EXPECT_NEAR(noisePower / (MeanSquare(plain) / std::pow(10.0, 1.4)), 1.0, 0.04);

    const Signal noisy = Copy(UnlimitedWaveform());
    Restart();
    SynthesizeWith(14);
    EXPECT_TRUE(BitEqual(noisy, UnlimitedWaveform())) << "a run is the same every time";
    // Only the transitions' generator goes back. The same signal is synthesised, but gNoise
    // continues from where it stopped.
    RandomState = StateAtEntry;
    SynthesizeWith(14);
    EXPECT_FALSE(BitEqual(noisy, UnlimitedWaveform())) << "the noise generator runs on";
}

// A 504 x 400 layer with guard rows below and above it.
class GuardedLayer {
public:
    static constexpr int Width = 504, Height = 400, GuardRows = 4;
    static constexpr uint8_t Guard = 0xEE;

    GuardedLayer() : FBlock(size_t(Width) * (Height + 2 * GuardRows), Guard)
    {
        for (int y = 0; y < Height; ++y) {
            // Row y starts at 504 * (4 + y), so row 0 is at byte 2016, right behind the lower
            // guard.
            FRows[size_t(y)] = FBlock.data() + size_t(Width) * (GuardRows + y);
            std::fill(FRows[size_t(y)], FRows[size_t(y)] + Width, uint8_t{0});
        }
    }
    RowTable Rows() { return FRows.data(); }
    // The guards and the layer's columns beyond the picture.
    bool UntouchedOutsideThePicture() const
    {
        const size_t guard = size_t(Width) * GuardRows;
        // One index walks both guards, forward from the first byte and backward from the last.
        for (size_t i = 0; i < guard; ++i)
            if (FBlock[i] != Guard || FBlock[FBlock.size() - 1 - i] != Guard)
                return false;
        for (uint8_t* row : FRows)
            for (int x = int(kPictureWidth); x < Width; ++x)
                if (row[x] != 0)
                    return false;
        return true;
    }
    bool RowHasTrace(int y) const
    {
        return std::count(FRows[size_t(y)], FRows[size_t(y)] + kPictureWidth, kTraceIndex) > 0;
    }

private:
    std::vector<uint8_t> FBlock;
    std::array<uint8_t*, Height> FRows{};
};

TEST_F(WaveformNoise, NoisyValuesAreDrawnOnThePictureOnly)
{
    EXPECT_EQ(SampleRow(kLowestShownValue), 0);
    EXPECT_EQ(SampleRow(kHighestShownValue), 399);
    // The next float up already falls in row 400, so the limit is the largest value that still
    // fits the picture.
    EXPECT_EQ(SampleRow(std::nextafter(kHighestShownValue, 10.0f)), 400);

    // At -6 dB the noise has about four times the signal's power.
    SynthesizeWith(-6);
    const auto [lowest, highest]
        = std::minmax_element(UnlimitedWaveform(), UnlimitedWaveform() + Samples);
    ASSERT_LT(SampleRow(*lowest), 0) << "noise strong enough to leave the picture";
    ASSERT_GT(SampleRow(*highest), 399);
    // Values outside the range are set to the limit itself, hence the exact comparison.
    EXPECT_EQ(*std::min_element(std::begin(Waveform), std::end(Waveform)), kLowestShownValue);
    EXPECT_EQ(*std::max_element(std::begin(Waveform), std::end(Waveform)), kHighestShownValue);

    GuardedLayer layer;
    for (int frame = 0; frame < 40; ++frame)
        DrawEyeFrame(layer.Rows());
    EXPECT_TRUE(layer.UntouchedOutsideThePicture());
    EXPECT_TRUE(layer.RowHasTrace(1) && layer.RowHasTrace(398)) << "traces reach both edges";
}

}  // namespace
