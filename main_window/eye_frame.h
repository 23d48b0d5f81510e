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

// Row of a signal value: 40 * v + 200 evaluated in double and truncated
// toward zero, so a value a hair below a row's level lands one row lower.
int SampleRow(float v);

// Draws one frame; draws 15 values of NextRandom.
void DrawEyeFrame(RowTable rows);
