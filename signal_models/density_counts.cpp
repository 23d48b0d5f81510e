// density_counts.cpp - counting, halving and the overlay.
#include "signal_models/density_counts.h"

#include "main_window/simulation/eye_frame.h"

#include <cassert>
#include <cstring>

namespace {

constexpr uint32_t kRows = kPictureHeight;
constexpr uint32_t kWidth = kPictureWidth;

}  // namespace

void DensityCounts::Reset(RowTable counts, std::span<const uint32_t> markerRows)
{
    // Clears the row padding as well, which the search for 255 in PutOverlayOn also reads.
    std::memset(counts[0], 0, static_cast<size_t>(RowStride(counts)) * kRows);
    // The saved pixels belong to the old picture, so they are dropped rather than restored;
    // PutOverlayOn also asserts that no overlay is on.
    FOverlayOn = false;
    FHalvings = 0;
    PutOverlayOn(counts, markerRows);
}

void DensityCounts::TakeOverlayOff(RowTable counts)
{
    // A second call must do nothing: it would write old saved pixels over newer counts.
    if (!FOverlayOn)
        return;
    FOverlayOn = false;
    std::memcpy(counts[0], FUnderRows[0], kWidth);
    std::memcpy(counts[kRows - 1], FUnderRows[1], kWidth);
    for (uint32_t y = 0; y < kRows; ++y) {
        counts[y][0] = FUnderColumns[0][y];
        counts[y][kWidth - 1] = FUnderColumns[1][y];
    }
    // Walks columns, then rows, as PutOverlayOn does, so that m finds the same marker's pixels.
    // Where saved strokes cross, both copies hold the same count, so the order of restoring does
    // not matter.
    int m = 0;
    for (const uint32_t xc : kMarkerColumns)
        for (const uint32_t yc : FMarkerRows) {
            for (uint32_t i = 0; i < kArmSpan; ++i) {
                counts[yc - kMarkerArm + i][xc] = FUnderMarkers[m][0][i];
                counts[yc][xc - kMarkerArm + i] = FUnderMarkers[m][1][i];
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
    const size_t bytes = static_cast<size_t>(RowStride(counts)) * kRows;
    // Halving rounds down: 255 and 254 become 127, and a single crossing becomes 0. One pass
    // leaves nothing above 127.
    if (std::memchr(block, 255, bytes)) {
        for (size_t i = 0; i < bytes; ++i)
            block[i] = static_cast<uint8_t>(block[i] >> 1);
        ++FHalvings;
    }
    // Only a view is kept, so the caller's rows must stay alive and unchanged until TakeOverlayOff
    // has used them.
    FMarkerRows = markerRows;
    // Everything is saved before anything is drawn; otherwise a crossing stroke would save overlay
    // pixels as counts.
    std::memcpy(FUnderRows[0], counts[0], kWidth);
    std::memcpy(FUnderRows[1], counts[kRows - 1], kWidth);
    for (uint32_t y = 0; y < kRows; ++y) {
        FUnderColumns[0][y] = counts[y][0];
        FUnderColumns[1][y] = counts[y][kWidth - 1];
    }
    int m = 0;
    for (const uint32_t xc : kMarkerColumns)
        for (const uint32_t yc : markerRows) {
            for (uint32_t i = 0; i < kArmSpan; ++i) {
                FUnderMarkers[m][0][i] = counts[yc - kMarkerArm + i][xc];
                FUnderMarkers[m][1][i] = counts[yc][xc - kMarkerArm + i];
            }
            ++m;
        }
    DrawEyeOverlay(counts, markerRows, kDensityOverlayIndex, kDensityOverlayIndex);
    FOverlayOn = true;
}

// The overlay comes off at the rows remembered from the last frame, so markerRows may differ from
// then. Were it still on during the counting, its 255s would mix with the counts and force a
// halving.
void DrawDensityFrame(
    RowTable rows, RowTable counts, DensityCounts& density, std::span<const uint32_t> markerRows)
{
    density.TakeOverlayOff(counts);
    DrawEyeFrame(rows, markerRows, counts);
    density.PutOverlayOn(counts, markerRows);
}
