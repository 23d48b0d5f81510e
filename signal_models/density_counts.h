// density_counts.h - the eye as a density of traces: how often the traces
// cross each pixel of the picture.
//
// Every frame's trace segments are counted into a second layer (one a
// segment pixel, saturating at 255: DrawEyeFrame with counts). When a count
// reaches 255 every count is halved, so the picture stays graded however
// long it runs. For the showing, the outline and the markers go over the
// counts in kDensityOverlayIndex; taken off again before the next frame's
// counting, they never enter the counts. Halving before they go on keeps
// every shown count at kDensityTopCount or below, so that index is theirs
// alone.
//
// Between frames the layer holds the picture as shown, outline and markers
// included. The colours the counts are shown in are the window's business
// (instrument/density_view.h). Nothing here allocates.
//
// Plain C++, no Qt.
#pragma once

#include "ximage3/raster.h"

#include <cstdint>
#include <span>

constexpr uint32_t kDensityOverlayIndex = 255;
constexpr uint32_t kDensityTopCount = 254;  // the highest count shown

// The counts of a 500 x 400 layer whose rows lie one after the other.
class DensityCounts {
public:
    // Every count 0 and the outline and markers on the rows given.
    void Reset(RowTable counts, std::span<const uint32_t> markerRows);
    // Before a frame's counting: the outline and markers off.
    void TakeOverlayOff(RowTable counts);
    // After it: halves every count when one has reached 255, then puts the
    // outline and markers on the rows given.
    void PutOverlayOn(RowTable counts, std::span<const uint32_t> markerRows);
    // How often the counts have been halved since the last Reset.
    int Halvings() const { return FHalvings; }

private:
    static constexpr int kMaxMarkers = 2 * 6;
    static constexpr int kArmSpan = 21;  // a marker's stroke with both ends

    // The pixels under the overlay (a superset: strokes with both ends).
    uint8_t FUnderRows[2][500] = {};
    uint8_t FUnderColumns[2][400] = {};
    uint8_t FUnderMarkers[kMaxMarkers][2][kArmSpan] = {};
    std::span<const uint32_t> FMarkerRows;
    bool FOverlayOn = false;
    int FHalvings = 0;
};

// The density view's drawing of one frame: the overlay off the counts, the
// frame drawn on rows (layer 0, which goes on fading as in the persistence
// view) and its traces counted, then halving and the overlay. The caller
// shows counts' layer and fades rows'.
void DrawDensityFrame(
    RowTable rows, RowTable counts, DensityCounts& density, std::span<const uint32_t> markerRows);
