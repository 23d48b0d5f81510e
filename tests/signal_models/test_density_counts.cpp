// The density counts: halving at the top, the overlay kept out of the
// counts, and counts still graded after thousands of frames.
#include "main_window/simulation/eye_frame.h"
#include "signal_models/density_counts.h"
#include "tests/support/first_waveform.h"
#include "tests/support/tiny_layer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using raster_test::TinyLayer;

// Counts of a layer as the image component lays it out; a pixel at 254
// takes two hits and reaches 255: every count is halved before the
// outline and the markers go on, and taking them off gives the halved
// counts back.
TEST(DensityCounts, HalveWhenOneReachesTheTopAndKeepTheOverlayOutOfTheCounts)
{
    TinyLayer counts(504, 400, {.background = 0});
    const auto markers = Target(PartialResponseTarget::Pr4).markerRows;
    DensityCounts density;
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
    DrawLineAddSat(counts.Rows(), 195, 215, 205, 215, 1);
    DrawLineAddSat(counts.Rows(), 200, 210, 200, 220, 1);
    EXPECT_EQ(counts.At(200, 215), 255);
    density.PutOverlayOn(counts.Rows(), markers);
    EXPECT_EQ(density.Halvings(), 1);
    EXPECT_EQ(counts.At(200, 215), 127);
    EXPECT_EQ(counts.At(125, 215), kDensityOverlayIndex);
    EXPECT_EQ(counts.At(300, 10), 1);
    EXPECT_EQ(counts.At(0, 0), kDensityOverlayIndex);
    density.TakeOverlayOff(counts.Rows());
    EXPECT_EQ(counts.At(0, 0), 3) << "the halved count under the outline";
    EXPECT_EQ(counts.At(125, 215), 4) << "and under the marker";
    EXPECT_EQ(counts.At(200, 216), 0);
    density.PutOverlayOn(counts.Rows(), markers);
    EXPECT_EQ(density.Halvings(), 1) << "nothing at the top";
    EXPECT_EQ(counts.GuardMismatches(), "");
}

// Each edge of the outline, and each marker's arm, gets back the counts
// that lay under it, not another's.
TEST(DensityCounts, EveryPixelUnderTheOverlayGetsItsOwnCountBack)
{
    TinyLayer counts(504, 400, {.background = 0});
    const auto markers = Target(PartialResponseTarget::Pr4).markerRows;
    DensityCounts density;
    density.Reset(counts.Rows(), markers);
    density.TakeOverlayOff(counts.Rows());
    struct Pixel {
        int x, y;
        uint8_t count;
    };
    const Pixel pixels[] = {
        {300, 0, 5},    // the bottom row
        {300, 399, 9},  // the top row
        {0, 200, 6},    // the left column
        {499, 200, 8},  // the right column
        {125, 225, 3},  // a marker's upright arm (PR4's row 220)
        {130, 180, 4},  // another marker's level arm
    };
    for (const Pixel& p : pixels)
        counts.At(p.x, p.y) = p.count;
    density.PutOverlayOn(counts.Rows(), markers);
    for (const Pixel& p : pixels)
        EXPECT_EQ(counts.At(p.x, p.y), kDensityOverlayIndex) << p.x << ", " << p.y;
    density.TakeOverlayOff(counts.Rows());
    for (const Pixel& p : pixels)
        EXPECT_EQ(counts.At(p.x, p.y), p.count) << p.x << ", " << p.y;
    EXPECT_EQ(counts.GuardMismatches(), "");
}

// Thousands of frames later the counts are still graded over many levels.
TEST(DensityCounts, CountsStayGradedOverThousandsOfFrames)
{
    const FirstWaveform first;
    TinyLayer layer(504, 400, {.background = 0}), counts(504, 400, {.background = 0});
    const auto markers = Target(PartialResponseTarget::E2pr4).markerRows;
    DensityCounts density;
    density.Reset(counts.Rows(), markers);
    for (int frame = 0; frame < 3000; ++frame) {
        density.TakeOverlayOff(counts.Rows());
        DrawEyeFrame(layer.Rows(), markers, counts.Rows());
        density.PutOverlayOn(counts.Rows(), markers);
    }
    density.TakeOverlayOff(counts.Rows());
    std::set<int> values;
    for (int x = 0; x < 500; ++x)
        for (int y = 0; y < 400; ++y)
            values.insert(counts.At(x, y));
    EXPECT_GE(density.Halvings(), 2);
    EXPECT_LT(*values.rbegin(), 255);
    EXPECT_GT(values.size(), 100u);
}

}  // namespace
