// density_view.h - the density view's colours: the counts of
// signal_models/density_counts.h shown through a colour map.
//
// 0 is black; then a perceptual ramp from dark purple through red and
// orange to pale yellow, the hottest, at 255, taken on a square-root scale
// of the count so that rare paths show beside the crossings.
#pragma once

#include "platform/gdi.h"

#include <cstdint>

class TXImage3;

enum class EyeView {
    Persistence,
    Density
};

// Entry index of the colour map.
PALETTEENTRY DensityColour(uint32_t index);
// Makes the layer's palette the colour map; FPalEntries, and with it every
// other layer's palette, stays as it is.
void AssignDensityColourMap(TXImage3& image, int layer);
