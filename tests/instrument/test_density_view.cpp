// The density view's colour map: a count of 1 plainly visible on black, a
// ramp up to its last colour on a square-root scale, and the overlay in a
// colour of its own.
#include "instrument/density_view.h"
#include "signal_models/density_counts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Relative luminance of an sRGB colour (WCAG 2).
double Luminance(const PALETTEENTRY& c)
{
    const auto linear = [](uint8_t channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.peRed) + 0.7152 * linear(c.peGreen) + 0.0722 * linear(c.peBlue);
}

bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

// WCAG 2 asks 3 : 1 of graphics against what lies beside them; a count
// of 1 lies beside black.
TEST(DensityColourMap, ACountOfOneStandsOutFromBlack)
{
    const PALETTEENTRY black = DensityColour(0);
    EXPECT_EQ(black.peRed + black.peGreen + black.peBlue, 0);
    const double contrast = (Luminance(DensityColour(1)) + 0.05) / (Luminance(black) + 0.05);
    EXPECT_GE(contrast, 3.0);
}

TEST(DensityColourMap, CountsClimbABrighteningRampToPaleYellowAtTheTop)
{
    // Where the square root climbs slowly two neighbouring counts may round
    // to one colour; none is darker than the count below it.
    double previous = 0;
    for (uint32_t count = 1; count <= kDensityTopCount; ++count) {
        const double luminance = Luminance(DensityColour(count));
        EXPECT_GE(luminance, previous) << "no darker at any count, " << count;
        previous = luminance;
    }
    const PALETTEENTRY top = DensityColour(kDensityTopCount);
    EXPECT_TRUE(Same(top, {252, 255, 164, 0})) << "the ramp's last colour, " << int(top.peRed)
                                               << " " << int(top.peGreen) << " " << int(top.peBlue);
}

// Square root: a quarter of the way up the counts is halfway up the ramp.
TEST(DensityColourMap, TheRampGoesByTheSquareRootOfTheCount)
{
    for (const uint32_t count : {1u, 2u, 17u, 64u, 65u, 128u, 200u, kDensityTopCount}) {
        const double share = double(count - 1) / double(kDensityTopCount - 1);
        EXPECT_NEAR(DensityRampPosition(count), std::sqrt(share), 1e-12) << count;
    }
    // The ramp's middle colour, orange (249, 140, 10), lies between the
    // counts 64 and 65, whose positions are 0.499 and 0.503: green climbs
    // all the way up the ramp.
    EXPECT_LE(DensityColour(64).peGreen, 140);
    EXPECT_GT(DensityColour(65).peGreen, 140);
}

TEST(DensityColourMap, TheOverlayHasAColourNoCountHas)
{
    const PALETTEENTRY overlay = DensityColour(kDensityOverlayIndex);
    EXPECT_TRUE(Same(overlay, kDensityOverlayColour));
    for (uint32_t count = 0; count <= kDensityTopCount; ++count)
        EXPECT_FALSE(Same(DensityColour(count), overlay)) << count;
}

}  // namespace
