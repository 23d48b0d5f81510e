// eye_frame.h - one frame of the eye diagram, drawn into a 500 x 400 layer.
//
// Layer coordinates: x is the column 0 (left) .. 499, y the row-table index
// 0 (bottom) .. 399. A signal value v lies on row SampleRow(v): 0 on row 200,
// 40 rows per unit, higher values higher up.
//
// A frame is, in this order: 15 traces (two bit periods of Waveform each,
// starting at a random bit cell) in index 127, the picture's outline in
// index 10, and the plus-shaped decision-threshold markers in index 2, so
// outline and markers always lie on top of the traces. The caller shows the
// layer and fades it afterwards; nothing here allocates.
//
// Contract: rows is the row table of a layer at least 500 x 400 large, and
// Waveform holds a synthesised signal (|v| < 3.5).
#pragma once

#include "ximage3/raster.h"

#include <cstdint>

// The picture: 500 x 400 pixels shown of a layer that ResizeBmp makes 504
// wide.
constexpr uint32_t PictureWidth = 500;
constexpr uint32_t PictureHeight = 400;

// Palette indexes of the eye diagram. Traces fade down the ramp 96 .. 127,
// darkest first; 0 is the background the fade ends on.
constexpr uint32_t BackgroundIndex = 0;
constexpr uint32_t MarkerIndex = 2;
constexpr uint32_t FrameIndex = 10;
constexpr uint32_t RampFirstIndex = 96;
constexpr uint32_t RampLength = 32;
constexpr uint32_t TraceIndex = RampFirstIndex + RampLength - 1;  // the brightest

// Row of a signal value: 40 * v + 200 evaluated in double and truncated
// toward zero, so a value a hair below a row's level lands one row lower.
int SampleRow(float v);

// Draws one frame; draws 15 values of NextRandom.
void DrawEyeFrame(RowTable rows);

// The outline and the markers alone, as every frame draws them over its
// traces; draws no random values.
void DrawEyeOverlay(RowTable rows);
