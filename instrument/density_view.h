// density_view.h - the density view's colours: the counts of
// signal_models/density_counts.h shown through a colour map.
//
// 0 is black. A count of 1 is a deep rose that stands out from black (a
// contrast of 3.75 : 1 by the relative luminance, over the 3 : 1 asked of
// graphics beside their background; 43.8 units of CIE L* above it), and the
// counts go up a perceptual ramp, the brighter half of an inferno-like map,
// through red and orange to pale yellow at kDensityTopCount, on a
// square-root scale of the count so that rare paths show beside the
// crossings. The outline and the markers go over the counts in
// kDensityOverlayIndex, shown green like the persistence view's frame, a
// colour no count has.
#pragma once

#include "platform/gdi.h"

#include <cstdint>

class TXImage3;

enum class EyeView {
    Persistence,
    Density
};

// The colour of the outline and the markers.
constexpr PALETTEENTRY kDensityOverlayColour = {0, 255, 0, 0};

// Where a count (1 to kDensityTopCount) lies along the ramp: 0 at 1, 1 at
// the top, on a square-root scale of the count.
double DensityRampPosition(uint32_t count);
// Entry index of the colour map: black, the counts' ramp, the overlay.
PALETTEENTRY DensityColour(uint32_t index);
// Makes the layer's palette the colour map; FPalEntries, and with it every
// other layer's palette, stays as it is.
void AssignDensityColourMap(TXImage3& image, int layer);
