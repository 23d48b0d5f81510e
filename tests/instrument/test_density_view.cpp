// The density view's colour map.
#include "instrument/density_view.h"

#include <gtest/gtest.h>

namespace {

TEST(DensityColourMap, RunsFromBlackThroughAPerceptualRampToTheHottest)
{
    const PALETTEENTRY black = DensityColour(0);
    EXPECT_EQ(black.peRed + black.peGreen + black.peBlue, 0);
    int previous = -1;
    for (uint32_t i = 1; i < 256; ++i) {
        const PALETTEENTRY c = DensityColour(i);
        const int luma = 299 * c.peRed + 587 * c.peGreen + 114 * c.peBlue;
        EXPECT_GT(luma, previous) << "brighter at every step, entry " << i;
        previous = luma;
    }
    const PALETTEENTRY hottest = DensityColour(255);
    EXPECT_GT(hottest.peRed + hottest.peGreen, 480);
}

}  // namespace
