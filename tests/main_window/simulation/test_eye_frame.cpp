// One eye-diagram frame drawn headless into a 504 x 400 layer of our own,
// with guard bytes before and after the pixel block.
//
// Layer coordinates: x column 0..503, y row-table index 0 (bottom) .. 399.
// The generator is process-wide: each test starts it from the state the
// program has at entry and puts the previous state back afterwards.
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "tests/support/tiny_layer.h"
#include "ximage3/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

using raster_test::TinyLayer;

constexpr uint32_t LcgStep(uint32_t s)
{
    return s * 22695477u + 1u;
}
// Start-up discards one draw from the state 1.
constexpr uint32_t kStateAtEntry = LcgStep(1);

// ResizeBmp makes a layer asked for 500 x 400 this size.
constexpr int kLayerWidth = 504, kLayerHeight = 400;
// The picture's size as int, for the int coordinates of these tests.
constexpr int kWidth = static_cast<int>(kPictureWidth);
constexpr int kHeight = static_cast<int>(kPictureHeight);
constexpr int kFadedBytes = kWidth * kHeight;

// Byte i of the layer counted from the start of its bottom row, as the fade
// counts them.
int Offset(int x, int y)
{
    return y * kLayerWidth + x;
}

// A layer laid out as the image component lays its layers out: one block,
// bottom row first, rows back to back, here with guard bytes around it.
TinyLayer MakeLayer(uint32_t fill)
{
    return TinyLayer(kLayerWidth, kLayerHeight, {.background = static_cast<uint8_t>(fill)});
}

// The first waveform the program synthesises after start-up; the previous
// generator state comes back at the end of the test.
class FirstWaveform : public testing::Test {
protected:
    void SetUp() override
    {
        FSavedState = RandomState;
        RandomState = kStateAtEntry;
        ComputePulseResponse();
        SynthesizeWaveform();
    }
    void TearDown() override { RandomState = FSavedState; }

private:
    uint32_t FSavedState = 0;
};

bool OnOutline(int x, int y)
{
    return x < kWidth && (x == 0 || x == kWidth - 1 || y == 0 || y == kHeight - 1);
}

// Plus-shaped markers at columns 125 and 375, rows 100, 140, ..., 300: a
// vertical stroke drawn downwards over rows yc + 10 .. yc - 9 and a
// horizontal one over columns xc - 10 .. xc + 9.
bool OnMarker(int x, int y)
{
    for (int xc : {125, 375})
        for (int yc = 100; yc <= 300; yc += 40)
            if ((x == xc && y >= yc - 9 && y <= yc + 10)
                || (y == yc && x >= xc - 10 && x <= xc + 9))
                return true;
    return false;
}

// 40 v + 200 with every step rounded to single precision.
int SinglePrecisionRow(float v)
{
    const float scaled = 40.0f * v;
    const float shifted = scaled + 200.0f;
    return static_cast<int>(shifted);
}

TEST(SampleRow, TruncatesTowardZeroInDoublePrecision)
{
    struct Case {
        float v;
        int row;
        bool singlePrecisionDiffers;
    };
    const Case cases[] = {
        {-0.000000001f, 199, true},
        {0.0f, 200, false},
        {std::nextafter(2.0f, 0.0f), 279, true},
        {2.0f, 280, false},
        {-1.0f, 160, false},
        {0.0125f, 200, false},   // half a row up stays on row 200
        {-0.0125f, 199, false},  // half a row down: 199.5 truncates to 199
        {3.49f, 339, false},
        {-3.49f, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v = " << c.v);
        EXPECT_EQ(SampleRow(c.v), c.row);
        EXPECT_EQ(SinglePrecisionRow(c.v) != c.row, c.singlePrecisionDiffers);
    }
}

// Traces read samples 200 to 7210; their rows must stay inside the picture,
// and rounding in single precision would move many of them.
TEST_F(FirstWaveform, ReadableSamplesMapInsideThePictureAndNeedDoublePrecision)
{
    int lowest = kHeight, highest = -1, singlePrecisionMoves = 0;
    for (int i = kFirstTraceStart; i <= kLastTraceSample; ++i) {
        const int row = SampleRow(Waveform[i]);
        lowest = std::min(lowest, row);
        highest = std::max(highest, row);
        singlePrecisionMoves += SinglePrecisionRow(Waveform[i]) != row;
    }
    EXPECT_GE(lowest, 60);
    EXPECT_LE(highest, 339);
    EXPECT_EQ(singlePrecisionMoves, 157);
}

// The first frame after start-up. Columns 0 and 499 belong to the outline,
// which covers the trace there, so the trace's ends are checked one column
// inside: both end segments are shallow enough that the neighbouring
// column still lies on the end rows.
TEST_F(FirstWaveform, FirstTraceOfTheFirstFrameFollowsTheWaveform)
{
    constexpr int kRows[kTraceSamples + 1] = {268, 273, 276, 279, 280, 280, 278, 274, 269, 263, 255,
        245, 235, 224, 212, 200, 187, 175, 163, 153, 143};
    const uint32_t stateBefore = RandomState;
    TinyLayer layer = MakeLayer(kBackgroundIndex);
    DrawEyeFrame(layer.Rows());

    uint32_t expectedState = stateBefore;
    for (int i = 0; i < kTracesPerFrame; ++i)
        expectedState = LcgStep(expectedState);
    EXPECT_EQ(RandomState, expectedState) << "one draw per trace";

    for (int q = 1; q < kTraceSamples; ++q)
        EXPECT_EQ(layer.At(25 * q, kRows[q]), 127) << "x = " << 25 * q;
    EXPECT_EQ(layer.At(1, kRows[0]), 127);
    EXPECT_EQ(layer.At(498, kRows[kTraceSamples]), 127);
    EXPECT_EQ(layer.At(0, kRows[0]), 10);
    EXPECT_EQ(layer.At(499, kRows[kTraceSamples]), 10);
    EXPECT_EQ(layer.GuardMismatches(), "");
}

// Over a picture full of old trace ink, the outline and the markers are
// drawn exactly; the columns beyond the picture are not touched. One
// fade takes them to 9 and 1 within the faded run (the first 200,000 bytes),
// and the next frame draws them back.
TEST_F(FirstWaveform, OutlineAndMarkersCoverOldInkAndAreRedrawnAfterTheFade)
{
    constexpr uint8_t kBeyond = 0x33;
    TinyLayer layer = MakeLayer(kTraceIndex);
    for (int y = 0; y < kLayerHeight; ++y)
        for (int x = kWidth; x < kLayerWidth; ++x)
            layer.At(x, y) = kBeyond;
    auto drawn = [](int x, int y) -> uint8_t {
        if (x >= kWidth)
            return kBeyond;
        if (OnOutline(x, y))
            return 10;
        return OnMarker(x, y) ? 2 : 127;
    };

    DrawEyeFrame(layer.Rows());
    int wrong = 0;
    for (int y = 0; y < kLayerHeight; ++y)
        for (int x = 0; x < kLayerWidth; ++x)
            wrong += layer.At(x, y) != drawn(x, y);
    EXPECT_EQ(wrong, 0) << "after the first frame";

    FadeBuffer(layer.Rows(), kHeight, kWidth);
    wrong = 0;
    for (int y = 0; y < kLayerHeight; ++y)
        for (int x = 0; x < kLayerWidth; ++x)
            wrong += layer.At(x, y) != drawn(x, y) - (Offset(x, y) < kFadedBytes ? 1 : 0);
    EXPECT_EQ(wrong, 0) << "after the fade";

    DrawEyeFrame(layer.Rows());
    wrong = 0;
    for (int y = 0; y < kLayerHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (OnOutline(x, y) || OnMarker(x, y))
                wrong += layer.At(x, y) != drawn(x, y);
    EXPECT_EQ(wrong, 0) << "after the next frame";
    EXPECT_EQ(layer.GuardMismatches(), "");
}

// Traces that run along a marker row: a flat waveform at a threshold puts
// every trace on that row, through both markers' horizontal strokes and
// across the outline at column 0. Drawn after the traces, the markers and
// the outline keep their own indexes where a trace crosses them.
TEST_F(FirstWaveform, MarkersAndOutlineWinOverTracesThatRunAlongThem)
{
    struct Case {
        float level;
        int row;
    };
    const Case cases[]
        = {{2.5f, 300}, {1.5f, 260}, {0.5f, 220}, {-0.5f, 180}, {-1.5f, 140}, {-2.5f, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        std::fill(std::begin(Waveform), std::end(Waveform), c.level);
        TinyLayer layer = MakeLayer(kBackgroundIndex);
        DrawEyeFrame(layer.Rows());

        auto expected = [&c](int x, int y) -> uint32_t {
            if (x >= kWidth)
                return kBackgroundIndex;
            if (OnOutline(x, y))
                return kFrameIndex;
            if (OnMarker(x, y))
                return kMarkerIndex;
            return y == c.row ? kTraceIndex : kBackgroundIndex;
        };
        int wrong = 0, markerPixelsOnTheTrace = 0;
        for (int y = 0; y < kLayerHeight; ++y)
            for (int x = 0; x < kLayerWidth; ++x) {
                wrong += layer.At(x, y) != expected(x, y);
                markerPixelsOnTheTrace += y == c.row && OnMarker(x, y);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(markerPixelsOnTheTrace, 2 * 20) << "both horizontal strokes lie on the trace";
        EXPECT_EQ(layer.GuardMismatches(), "");
    }
}

// Trace ink that nothing redraws dims one step per fade: 96 after 31 fades,
// 0 after the 32nd. The outline's top row lies beyond the faded run and
// keeps its colour.
TEST_F(FirstWaveform, TraceInkFadesOutOverThirtyTwoFades)
{
    TinyLayer layer = MakeLayer(kBackgroundIndex);
    DrawEyeFrame(layer.Rows());
    std::vector<int> ink;
    for (int i = 0; i < kFadedBytes; ++i)
        if (layer.At(static_cast<std::size_t>(i)) == 127)
            ink.push_back(i);
    ASSERT_GT(ink.size(), kTracesPerFrame * 300u) << "15 traces of about 500 pixels";

    for (int fade = 1; fade <= 32; ++fade) {
        FadeBuffer(layer.Rows(), kHeight, kWidth);
        const int expected = fade < 32 ? 127 - fade : 0;
        int wrong = 0;
        for (int i : ink)
            wrong += layer.At(static_cast<std::size_t>(i)) != expected;
        ASSERT_EQ(wrong, 0) << "after " << fade << " fades";
    }
    for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(layer.At(x, kHeight - 1), 10) << "x = " << x;
    EXPECT_EQ(layer.GuardMismatches(), "");
}

// Each target's markers stand on its own thresholds, halfway between its
// levels, in the shape and columns of E2PR4's; E2PR4's frame is the
// window's own.
TEST_F(FirstWaveform, EachTargetsMarkersStandOnItsThresholds)
{
    struct Case {
        PartialResponseTarget target;
        std::vector<int> rows;  // 200 + 40 * threshold
    };
    const Case cases[] = {
        {PartialResponseTarget::Pr4, {220, 180}},
        {PartialResponseTarget::Epr4, {260, 220, 180, 140}},
        {PartialResponseTarget::E2pr4, {300, 260, 220, 180, 140, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        const auto rows = Target(c.target).markerRows;
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), c.rows.begin(), c.rows.end()));
        TinyLayer layer = MakeLayer(kTraceIndex);
        DrawEyeOverlay(layer.Rows(), rows);
        const auto onMarker = [&](int x, int y) {
            for (int xc : {125, 375})
                for (int yc : c.rows)
                    if ((x == xc && y >= yc - 9 && y <= yc + 10)
                        || (y == yc && x >= xc - 10 && x <= xc + 9))
                        return true;
            return false;
        };
        int wrong = 0;
        for (int y = 0; y < kLayerHeight; ++y)
            for (int x = 0; x < kLayerWidth; ++x)
                wrong += layer.At(x, y)
                    != (OnOutline(x, y)      ? 10
                            : onMarker(x, y) ? 2
                                             : int(kTraceIndex));
        EXPECT_EQ(wrong, 0);
    }
    TinyLayer own = MakeLayer(0), general = MakeLayer(0);
    const uint32_t state = RandomState;
    DrawEyeFrame(own.Rows());
    RandomState = state;
    DrawEyeFrame(general.Rows(), Target(PartialResponseTarget::E2pr4).markerRows);
    EXPECT_EQ(own.Mismatches(general), "");
}

// The counted frame draws what the frame draws, with the same draws, and
// counts every trace segment with DrawLineAddSat: a model that finds the
// traces itself counts the same, saturation included; the outline and the
// markers are not counted.
TEST_F(FirstWaveform, CountedFrameCountsEveryTraceSegmentAndNotTheOverlay)
{
    TinyLayer drawn = MakeLayer(0), plain = MakeLayer(0), counts = MakeLayer(0),
              model = MakeLayer(0);
    for (int x = 0; x < 40; ++x)  // near the top already: saturates
        counts.At(x, 200) = model.At(x, 200) = 250;
    const auto markers = Target(PartialResponseTarget::Epr4).markerRows;
    uint32_t state = RandomState;
    for (int frame = 0; frame < 40; ++frame) {
        DrawEyeFrame(drawn.Rows(), markers, counts.Rows());
        const uint32_t after = RandomState;
        RandomState = state;
        DrawEyeFrame(plain.Rows(), markers);
        EXPECT_EQ(RandomState, after);
        for (int t = 0; t < 15; ++t) {
            state = LcgStep(state);
            const int start = int((state >> 16) & 0x7FFF) % 700 * 10 + 200;
            for (int q = 0; q < 20; ++q)
                DrawLineAddSat(model.Rows(), uint32_t(25 * q),
                    uint32_t(40.0 * double(Waveform[start + q]) + 200.0),
                    q < 19 ? uint32_t(25 * q + 25) : 499u,
                    uint32_t(40.0 * double(Waveform[start + q + 1]) + 200.0), 1);
        }
        ASSERT_EQ(state, after);
    }
    EXPECT_EQ(drawn.Mismatches(plain), "");
    EXPECT_EQ(counts.Mismatches(model), "");
    EXPECT_EQ(counts.At(5, 200), 255) << "saturated";
    EXPECT_EQ(counts.At(125, 260), model.At(125, 260)) << "no marker counted";
}

}  // namespace
