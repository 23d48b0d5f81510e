// The partial-response tools on the waveform and the counts: the target's
// waveform and eyes, transition jitter (off is the plain synthesis, on
// moves every transition by its own deviate and draws nothing of the
// program's sequence), and the density counts' halving and overlay.
#include "instrument/density_view.h"
#include "instrument/eye_opening.h"
#include "instrument/eye_tools.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "tests/support/random_sequence.h"
#include "tests/support/tiny_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

using random_sequence::kStateAtEntry;
using raster_test::TinyLayer;
using Signal = std::vector<float>;

constexpr PartialResponseTarget kTargets[]
    = {PartialResponseTarget::Pr4, PartialResponseTarget::Epr4, PartialResponseTarget::E2pr4};

// Compares bit patterns rather than values, so 0.0 and -0.0 count as different. The sizes are
// compared first, which keeps memcmp from reading past the shorter signal.
bool BitEqual(const Signal& a, const Signal& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The first waveform of a program started with these settings, as the
// instrument makes it.
struct Made {
    Signal waveform, clean, unlimited;
    uint32_t stateAfter = 0;
    EyeOpenings eyes;
    bool jittered = false;
};

class PartialResponse : public testing::Test {
protected:
    void SetUp() override { ComputePulseResponse(); }  // as the window does
    // The tests change two globals, the random state and the pulse table. Both are put back here
    // so that a test's result does not depend on which ran before it.
    void TearDown() override
    {
        RandomState = FSavedState;
        ComputePulseResponse();
    }

    // The pulse table and the random state are set first, so two calls differ by their arguments
    // alone. The settings must be in place before NewWaveform, which makes the waveform from them.
    static Made Make(PartialResponseTarget target, double jitter, std::optional<double> snr)
    {
        ComputePulseResponse();
        RandomState = kStateAtEntry;
        auto tools = std::make_unique<EyeTools>();
        auto noise = std::make_unique<WaveformNoise>();
        tools->target = target;
        tools->jitter.percent = jitter;
        noise->snrDb = snr;
        tools->NewWaveform(*noise);
        Made made;
        // The samples are copied because the next waveform overwrites the global array, and the
        // tests compare two results side by side.
        made.waveform.assign(Waveform, Waveform + kWaveformLength);
        const float* clean = tools->Clean(*noise);
        made.clean.assign(clean, clean + kWaveformLength);
        made.unlimited.assign(noise->Unlimited(), noise->Unlimited() + kWaveformLength);
        // Read after the synthesis: two settings that end in the same state have drawn equally
        // much from the program's sequence.
        made.stateAfter = RandomState;
        made.eyes = MeasureEyes(noise->Unlimited(), clean, TargetTopLevel(target));
        made.jittered = tools->jitter.WaveformJittered();
        return made;
    }

private:
    // Initialized when the fixture is constructed, before SetUp and the test body can change the
    // state.
    uint32_t FSavedState = RandomState;
};

TEST_F(PartialResponse, EachTargetHasItsEyesOneHighWithoutNoiseAndJitterZeroIsThePlainWaveform)
{
    for (const PartialResponseTarget target : kTargets) {
        const int top = TargetTopLevel(target);
        SCOPED_TRACE(top);
        const Made made = Make(target, 0, std::nullopt);
        EXPECT_FALSE(made.jittered);
        // The expected waveform comes from the plain path: the target's table, the same starting
        // state and the synthesis, without the tools.
        ComputePulseResponse(target);
        RandomState = kStateAtEntry;
        SynthesizeWaveform();
        EXPECT_TRUE(BitEqual(made.waveform, Signal(Waveform, Waveform + kWaveformLength)));
        EXPECT_TRUE(BitEqual(made.clean, made.waveform));
        std::set<long> levels;
        // A bit cell is 10 samples, so this steps through the signal at one fixed phase. Without
        // noise or jitter the rounded samples fall on the integers from -top to top: E2PR4 with
        // top 3 gives 7 levels, and 6 eyes between them.
        for (int n = 205; n <= 7205; n += 10)
            levels.insert(std::lround(made.waveform[size_t(n)]));
        EXPECT_EQ(int(levels.size()), 2 * top + 1);
        EXPECT_EQ(made.eyes.count, 2 * top);
        int k = 1;
        for (const EyeOpening& eye : made.eyes) {
            // The first 20 characters run up to the blank after the height, so the width that
            // follows is left out of the comparison.
            EXPECT_EQ(
                DescribeEye(k, eye).substr(0, 20), "eye " + std::to_string(k) + ": height 1.000 ");
            EXPECT_GT(eye.width, 0.0);
            ++k;
        }
    }
    const Made e2pr4 = Make(PartialResponseTarget::E2pr4, 0, std::nullopt);
    RandomState = kStateAtEntry;
    // Called without a top level, MeasureEyes must describe the same eyes as it does with E2PR4's
    // top level given.
    const auto own = MeasureEyes(e2pr4.unlimited.data(), e2pr4.clean.data());
    for (int k = 0; k < kEyeCount; ++k)
        EXPECT_EQ(
            DescribeEye(k + 1, own[size_t(k)]), DescribeEye(k + 1, e2pr4.eyes.eyes[size_t(k)]));
}

// A model of the jittered synthesis from its parts: the program's cells
// replayed here, one deviate of the jitter's own generator a transition,
// the target's response at the moved time added in double and rounded once.
TEST_F(PartialResponse, JitterMovesEveryTransitionByItsOwnDeviateAndDrawsNothingOfTheSequence)
{
    const Made plain = Make(PartialResponseTarget::Epr4, 0, std::nullopt);
    const Made jittered = Make(PartialResponseTarget::Epr4, 10, std::nullopt);
    EXPECT_TRUE(jittered.jittered);
    // Equal end states show that the jitter's deviates came from its own generator.
    EXPECT_EQ(jittered.stateAfter, plain.stateAfter);
    EXPECT_TRUE(BitEqual(jittered.clean, plain.waveform));
    EXPECT_FALSE(BitEqual(jittered.waveform, plain.waveform));

    Signal model(kWaveformLength, 0.0f);
    GaussianNoise offsets(GaussianNoise::kSeed, WaveformJitter::kStream);
    uint32_t state = kStateAtEntry;
    // Starts negative because the sign flips before use, which makes the first transition
    // positive.
    double amplitude = -1;
    for (int cell = 0; cell < kBitCells; ++cell) {
        state = random_sequence::Step(state);
        // Bit 16 of the state decides the cell: set means no transition. Skipping here, before
        // offsets.Next(), matters, since a deviate drawn for an empty cell would shift those of
        // the later transitions.
        if ((state >> 16) & 1)
            continue;
        amplitude = -amplitude;
        // 10 percent jitter is a standard deviation of 0.1 bit periods, the unit TargetResponse
        // takes its time in.
        const double delta = 0.1 * offsets.Next();
        for (int j = 0; j < kPulseLength; ++j) {
            // Samples are 0.1 bit periods apart, and j equal to kPulseOrigin is time zero before
            // the transition's own shift is added.
            const double p = TargetResponse(
                TargetCoefficients(PartialResponseTarget::Epr4), (kPulseOrigin - j) * 0.1 + delta);
            float& v = model[size_t(10 * cell + j)];
            // The sum is formed in double and rounded to float once for each pulse added. Rounding
            // the product first could change the last bit and break the bitwise comparison.
            v = float(amplitude * p + double(v));
        }
    }
    EXPECT_TRUE(BitEqual(jittered.waveform, model));
}

TEST_F(PartialResponse, JitterThenNoiseIsTheSameAtEveryStart)
{
    // The target is left at its default, which the comparison with an explicit E2PR4 below relies
    // on.
    const auto make = [] {
        RandomState = kStateAtEntry;
        ComputePulseResponse();
        auto tools = std::make_unique<EyeTools>();
        auto noise = std::make_unique<WaveformNoise>();
        tools->jitter.percent = 5;
        noise->snrDb = 20;
        tools->NewWaveform(*noise);
        return std::pair(Signal(noise->Unlimited(), noise->Unlimited() + kWaveformLength),
            Signal(noise->Noiseless(), noise->Noiseless() + kWaveformLength));
    };
    const auto [first, firstNoiseless] = make();
    const auto [second, secondNoiseless] = make();
    EXPECT_TRUE(BitEqual(first, second));
    EXPECT_TRUE(
        BitEqual(firstNoiseless, Make(PartialResponseTarget::E2pr4, 5, std::nullopt).waveform))
        << "the noise goes on the jittered waveform";
    EXPECT_FALSE(BitEqual(first, firstNoiseless));
}

TEST_F(PartialResponse, AtFivePercentEveryEyeIsNarrowerAndLower)
{
    for (const PartialResponseTarget target : kTargets) {
        SCOPED_TRACE(TargetTopLevel(target));
        const Made plain = Make(target, 0, std::nullopt);
        const Made jittered = Make(target, 5, std::nullopt);
        // Asserted, not just expected, because the loop indexes both sets of eyes by this count.
        ASSERT_EQ(jittered.eyes.count, plain.eyes.count);
        for (int k = 0; k < plain.eyes.count; ++k) {
            EXPECT_LT(jittered.eyes.eyes[size_t(k)].height, plain.eyes.eyes[size_t(k)].height)
                << "eye " << k + 1;
            EXPECT_LT(jittered.eyes.eyes[size_t(k)].width, plain.eyes.eyes[size_t(k)].width)
                << "eye " << k + 1;
        }
    }
}

// Counts of a layer as the image component lays it out; a pixel at 254
// takes two hits and reaches 255: every count is halved before the
// outline and the markers go on, and taking them off gives the halved
// counts back.
TEST(DensityCounts, HalveWhenOneReachesTheTopAndKeepTheOverlayOutOfTheCounts)
{
    // A row is 504 bytes for a picture 500 pixels wide, so the layer has 4 bytes of padding at the
    // end of a row.
    TinyLayer counts(504, 400, {.background = 0});
    const auto markers = MarkerRows(PartialResponseTarget::Pr4);
    DensityCounts density;
    // The overlay is on as soon as Reset returns. Counts may be read or changed between
    // TakeOverlayOff and the next PutOverlayOn.
    density.Reset(counts.Rows(), markers);
    EXPECT_EQ(counts.At(0, 0), kDensityOverlayIndex);
    EXPECT_EQ(counts.At(125, 220), kDensityOverlayIndex);
    EXPECT_EQ(counts.At(125, 260), 0) << "E2PR4's row is no marker of PR4's";
    density.TakeOverlayOff(counts.Rows());
    for (int x = 0; x < 504; ++x)
        for (int y = 0; y < 400; ++y)
            ASSERT_EQ(counts.At(x, y), 0);

    counts.At(200, 215) = 254;
    counts.At(125, 215) = 9;  // under a marker
    counts.At(0, 0) = 7;
    counts.At(300, 10) = 3;
    // The two lines cross at (200, 215). The first takes 254 to 255 and the second stays there,
    // because the addition saturates instead of wrapping to 0.
    DrawLineAddSat(counts.Rows(), 195, 215, 205, 215, 1);
    DrawLineAddSat(counts.Rows(), 200, 210, 200, 220, 1);
    EXPECT_EQ(counts.At(200, 215), 255);
    density.PutOverlayOn(counts.Rows(), markers);
    // Halving rounds down: 255 becomes 127, 9 becomes 4, 7 becomes 3, 3 becomes 1, and a single
    // hit such as the one at (200, 216) becomes 0.
    EXPECT_EQ(density.Halvings(), 1);
    EXPECT_EQ(counts.At(200, 215), 127);
    EXPECT_EQ(counts.At(125, 215), kDensityOverlayIndex);
    EXPECT_EQ(counts.At(300, 10), 1);
    EXPECT_EQ(counts.At(0, 0), kDensityOverlayIndex);
    density.TakeOverlayOff(counts.Rows());
    EXPECT_EQ(counts.At(0, 0), 3) << "the halved count under the outline";
    EXPECT_EQ(counts.At(125, 215), 4) << "and under the marker";
    EXPECT_EQ(counts.At(200, 216), 0);
    // The highest count is now 127, so putting the overlay on again must not halve a second time.
    density.PutOverlayOn(counts.Rows(), markers);
    EXPECT_EQ(density.Halvings(), 1) << "nothing at the top";
    EXPECT_EQ(counts.GuardMismatches(), "");
}

// Thousands of frames later the counts are still graded over many levels.
TEST_F(PartialResponse, CountsStayGradedOverThousandsOfFrames)
{
    // The result is dropped: the call is made for the global waveform it leaves behind, which the
    // frames below are drawn from.
    Make(PartialResponseTarget::E2pr4, 0, std::nullopt);
    TinyLayer layer(504, 400, {.background = 0}), counts(504, 400, {.background = 0});
    const auto markers = MarkerRows(PartialResponseTarget::E2pr4);
    DensityCounts density;
    density.Reset(counts.Rows(), markers);
    for (int frame = 0; frame < 3000; ++frame) {
        // The overlay must be off while the frame is drawn, or the hits would be added to the
        // overlay's index and the counts under it would be lost.
        density.TakeOverlayOff(counts.Rows());
        DrawEyeFrame(layer.Rows(), counts.Rows(), markers);
        density.PutOverlayOn(counts.Rows(), markers);
    }
    density.TakeOverlayOff(counts.Rows());
    std::set<int> values;
    for (int x = 0; x < 500; ++x)
        for (int y = 0; y < 400; ++y)
            values.insert(counts.At(x, y));
    // At least two halvings show that the run went past the top more than once, so the spread of
    // values below is not that of a first filling.
    EXPECT_GE(density.Halvings(), 2);
    EXPECT_LT(*values.rbegin(), 255);
    EXPECT_GT(values.size(), 100u);
}

TEST(DensityColourMap, RunsFromBlackThroughAPerceptualRampToTheHottest)
{
    const PALETTEENTRY black = DensityColour(0);
    EXPECT_EQ(black.peRed + black.peGreen + black.peBlue, 0);
    int previous = -1;
    for (uint32_t i = 1; i < 256; ++i) {
        const PALETTEENTRY c = DensityColour(i);
        // The usual luma weights times 1000, in integers, so that the strict comparison has no
        // rounding in it.
        const int luma = 299 * c.peRed + 587 * c.peGreen + 114 * c.peBlue;
        EXPECT_GT(luma, previous) << "brighter at every step, entry " << i;
        previous = luma;
    }
    const PALETTEENTRY hottest = DensityColour(255);
    // The two channels reach 510 together at most, so a sum above 480 means that both are near
    // full.
    EXPECT_GT(hottest.peRed + hottest.peGreen, 480);
}

}  // namespace
