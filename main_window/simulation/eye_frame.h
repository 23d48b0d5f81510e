// eye_frame.h - one frame of the eye diagram, drawn into a 500 x 400 layer.
//
// Layer coordinates: x is the column 0 (left) .. 499, y the row-table index
// 0 (bottom) .. 399. A signal value v lies on row SampleRow(v): 0 on row 200,
// 40 rows per unit, higher values higher up.
//
// A frame is, in this order: kTracesPerFrame traces (two bit periods of
// Waveform each, starting at a random bit cell) in index 127, the picture's
// outline in index 10, and the plus-shaped decision-threshold markers in
// index 2, so outline and markers always lie on top of the traces. The
// caller shows the layer and fades it afterwards (StepEyeFrame below);
// nothing here allocates.
//
// Contract: rows is the row table of a layer at least 500 x 400 large, and
// Waveform holds a synthesised signal (|v| < 3.5).
#pragma once

#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/targets.h"
#include "ximage3/raster.h"

#include <cstdint>
#include <span>

// The picture, in pixels.
constexpr uint32_t kPictureWidth = 500;
constexpr uint32_t kPictureHeight = 400;

// Palette indexes of the eye diagram. Traces fade down the ramp 96 .. 127,
// darkest first; 0 is the background the fade ends on.
constexpr uint32_t kBackgroundIndex = 0;
constexpr uint32_t kMarkerIndex = 2;
constexpr uint32_t kFrameIndex = 10;
constexpr uint32_t kRampFirstIndex = 96;
constexpr uint32_t kRampLength = 32;
constexpr uint32_t kTraceIndex = kRampFirstIndex + kRampLength - 1;  // the brightest

// One NextRandom per trace.
constexpr int kTracesPerFrame = 15;

// Row of a signal value: 40 * v + 200 evaluated in double and truncated
// toward zero, so a value a hair below a row's level lands one row lower.
int SampleRow(float v);

// The plus-shaped markers stand on these columns, at the two sampling
// instants a trace shows (samples 5 and 15 of its slice), one per threshold
// row, each arm kMarkerArm pixels long on either side of its centre.
constexpr uint32_t kMarkerColumns[] = {125, 375};
constexpr uint32_t kMarkerArm = 10;

// E2PR4's marker rows, the window's own.
inline std::span<const uint32_t> DefaultMarkerRows()
{
    return Target(PartialResponseTarget::E2pr4).markerRows;
}

// Draws one frame, with the markers on markerRows (top down, as a target
// gives them); draws kTracesPerFrame values of NextRandom. With counts, the
// row table of a second layer, every trace segment is also counted there
// with DrawLineAddSat (amount 1); the outline and markers are not counted.
void DrawEyeFrame(RowTable rows, std::span<const uint32_t> markerRows = DefaultMarkerRows(),
    RowTable counts = nullptr);

// The outline and the markers alone, as every frame draws them over its
// traces (in other indexes if asked); draws no random values.
void DrawEyeOverlay(RowTable rows, std::span<const uint32_t> markerRows = DefaultMarkerRows(),
    uint32_t frameIndex = kFrameIndex, uint32_t markerIndex = kMarkerIndex);

// The persistence fade of one frame. It counts 400 x 500 bytes from the
// bottom row on, not pixels of the picture: with rows 504 wide it stops
// inside row 396, and the top rows it misses hold only the outline, which
// every frame draws again.
void FadeEyeLayer(RowTable rows);

// One frame of the animation, the one recipe every user of a frame follows:
// draws it, lets show() put the layer on the screen, then fades the layer
// one step. The fade comes after the display, so every shown frame holds its
// new traces at full brightness, and between frames the layer holds the
// picture last shown one step dimmer. Allocates nothing.
template <typename Show>
void StepEyeFrame(
    RowTable rows, Show&& show, std::span<const uint32_t> markerRows = DefaultMarkerRows())
{
    DrawEyeFrame(rows, markerRows);
    show();
    FadeEyeLayer(rows);
}
