// density_view.cpp - counting, halving, the overlay and the colour map.
#include "instrument/density_view.h"

#include "main_window/simulation/eye_frame.h"
#include "ximage3/ximage3.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Anchors along the ramp (an inferno-like map), evenly spaced along it and
// interpolated linearly between.
constexpr uint8_t kAnchors[][3] = {
    {0, 0, 4},
    {31, 12, 72},
    {85, 15, 109},
    {136, 34, 106},
    {186, 54, 85},
    {227, 89, 51},
    {249, 140, 10},
    {249, 201, 50},
    {252, 255, 164},
};
constexpr int kAnchorCount = static_cast<int>(std::size(kAnchors));

constexpr uint32_t kColumns[] = {125, 375};
constexpr uint32_t kArm = 10;
constexpr uint32_t kRows = kPictureHeight;
constexpr uint32_t kWidth = kPictureWidth;

size_t Stride(RowTable rows)
{
    return static_cast<size_t>(rows[1] - rows[0]);
}

}  // namespace

PALETTEENTRY DensityColour(uint32_t index)
{
    if (index == 0)
        return {0, 0, 0, 0};
    // The counts go up the ramp on a square-root scale, so that a pixel a few
    // traces crossed shows beside the crossings hundreds of traces share.
    const double along = std::sqrt(static_cast<double>(index - 1) / 254.0) * (kAnchorCount - 1);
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

void DensityCounts::Reset(RowTable counts, std::span<const uint32_t> markerRows)
{
    std::memset(counts[0], 0, Stride(counts) * kRows);
    FOverlayOn = false;
    FHalvings = 0;
    PutOverlayOn(counts, markerRows);
}

void DensityCounts::TakeOverlayOff(RowTable counts)
{
    if (!FOverlayOn)
        return;
    FOverlayOn = false;
    std::memcpy(counts[0], FUnderRows[0], kWidth);
    std::memcpy(counts[kRows - 1], FUnderRows[1], kWidth);
    for (uint32_t y = 0; y < kRows; ++y) {
        counts[y][0] = FUnderColumns[0][y];
        counts[y][kWidth - 1] = FUnderColumns[1][y];
    }
    int m = 0;
    for (const uint32_t xc : kColumns)
        for (const uint32_t yc : FMarkerRows) {
            for (uint32_t i = 0; i < kArmSpan; ++i) {
                counts[yc - kArm + i][xc] = FUnderMarkers[m][0][i];
                counts[yc][xc - kArm + i] = FUnderMarkers[m][1][i];
            }
            ++m;
        }
}

// Only a count of 255 can mean one was lost to the saturation, and the
// layer's rows lie in one block (their padding stays 0), so one search
// through it tells.
void DensityCounts::PutOverlayOn(RowTable counts, std::span<const uint32_t> markerRows)
{
    assert(!FOverlayOn && markerRows.size() * 2 <= kMaxMarkers);
    uint8_t* block = counts[0];
    const size_t bytes = Stride(counts) * kRows;
    if (std::memchr(block, 255, bytes)) {
        for (size_t i = 0; i < bytes; ++i)
            block[i] = static_cast<uint8_t>(block[i] >> 1);
        ++FHalvings;
    }
    FMarkerRows = markerRows;
    std::memcpy(FUnderRows[0], counts[0], kWidth);
    std::memcpy(FUnderRows[1], counts[kRows - 1], kWidth);
    for (uint32_t y = 0; y < kRows; ++y) {
        FUnderColumns[0][y] = counts[y][0];
        FUnderColumns[1][y] = counts[y][kWidth - 1];
    }
    int m = 0;
    for (const uint32_t xc : kColumns)
        for (const uint32_t yc : markerRows) {
            for (uint32_t i = 0; i < kArmSpan; ++i) {
                FUnderMarkers[m][0][i] = counts[yc - kArm + i][xc];
                FUnderMarkers[m][1][i] = counts[yc][xc - kArm + i];
            }
            ++m;
        }
    DrawEyeOverlay(counts, markerRows, kDensityOverlayIndex, kDensityOverlayIndex);
    FOverlayOn = true;
}

void DrawDensityFrame(
    RowTable rows, RowTable counts, DensityCounts& density, std::span<const uint32_t> markerRows)
{
    density.TakeOverlayOff(counts);
    DrawEyeFrame(rows, counts, markerRows);
    density.PutOverlayOn(counts, markerRows);
}
