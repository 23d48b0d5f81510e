// density_view.cpp - the colour map of the density view.
#include "instrument/density_view.h"

#include "signal_models/density_counts.h"
#include "ximage3/ximage3.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Anchors along the ramp, evenly spaced along it and interpolated linearly
// between: an inferno-like map from the first of its colours that a single
// pixel shows plainly on black. Its darker half (down to (0, 0, 4)) is too
// close to black for a pixel one trace crossed.
constexpr uint8_t kAnchors[][3] = {
    {186, 54, 85},
    {227, 89, 51},
    {249, 140, 10},
    {249, 201, 50},
    {252, 255, 164},
};
constexpr int kAnchorCount = static_cast<int>(std::size(kAnchors));

static_assert(kDensityTopCount + 1 == kDensityOverlayIndex && kDensityOverlayIndex == 255,
    "the counts take every entry between black and the overlay's");

}  // namespace

// A pixel a few traces crossed shows beside the crossings hundreds of
// traces share.
double DensityRampPosition(uint32_t count)
{
    assert(count >= 1 && count <= kDensityTopCount);
    return std::sqrt(static_cast<double>(count - 1) / (kDensityTopCount - 1));
}

PALETTEENTRY DensityColour(uint32_t index)
{
    if (index == 0)
        return {0, 0, 0, 0};
    if (index == kDensityOverlayIndex)
        return kDensityOverlayColour;
    const double along = DensityRampPosition(index) * (kAnchorCount - 1);
    const int anchor = std::min(static_cast<int>(along), kAnchorCount - 2);
    const double rest = along - anchor;
    PALETTEENTRY colour{};
    uint8_t* channels[] = {&colour.peRed, &colour.peGreen, &colour.peBlue};
    for (int c = 0; c < 3; ++c) {
        const int from = kAnchors[anchor][c], to = kAnchors[anchor + 1][c];
        *channels[c] = static_cast<uint8_t>(std::lround(from + (to - from) * rest));
    }
    return colour;
}

void AssignDensityColourMap(TXImage3& image, int layer)
{
    LOGPALETTE* record = image.FLogPalettes[layer];
    for (uint32_t i = 0; i < 256; ++i)
        record->palPalEntry[i] = DensityColour(i);
    image.FBitmaps[layer]->SetPalette(CreatePalette(record));
}
