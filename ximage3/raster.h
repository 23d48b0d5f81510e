// raster.h - the raster routines of the 8-bit palette image library.
//
// Every routine works on one 8-bit layer through its row table and is a free
// function with the same calling shape:
//
//   Routine(rows, coordinates..., value(s)...)
//
// Coordinate convention (all routines):
//   * x is the byte column within a row, y is the row-table index.
//   * Row 0 is the bottom scan line of the picture, so y grows upwards.
//   * Coordinates and sizes are unsigned 32-bit and are compared as such.
//   * Of a palette index, mask or amount only the low 8 bits take part.
//   * A line includes its start point and excludes its end point; a box
//     includes both of its corners.
//   * The stride is rows[1] - rows[0]; rows lie bottom row first, each
//     directly after the one below it.
//
// Contract: no routine clips or checks its arguments. Callers must keep every
// pixel a routine touches inside the layer, and the row table must have at
// least two entries. No routine keeps state, allocates or returns a value.
#pragma once

#include <cstdint>

// Entry i: the first byte of pixel row i, row 0 at the bottom.
using RowTable = uint8_t**;

// ---------------------------------------------------------------------------
// Lines (lines.cpp)
//
// All eight members select the same pixels for the same end points; they
// differ only in what they do to each selected pixel p:
//   DrawLine        p = value
//   DrawLineInc     p = p + 1 (mod 256)
//   DrawLineDec     p = p - 1 (mod 256)
//   DrawLineXor     p = p ^ mask
//   DrawLineAddSat  p = min(255, p + amount)
//   DrawLineSubSat  p = max(0, p - amount)
//   DrawLineThick   the 2 x 2 block (x, y), (x+1, y), (x, y+1), (x+1, y+1) = value
//   DrawLineStyled  p = value where bit 0 of *pattern is 1 (see lines.cpp)
// Both extents |x2 - x1| and |y2 - y1| must be below 65536.
// ---------------------------------------------------------------------------
void DrawLine      (RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t value);
void DrawLineInc   (RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
void DrawLineDec   (RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
void DrawLineXor   (RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t mask);
void DrawLineAddSat(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t amount);
void DrawLineSubSat(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t amount);
void DrawLineThick (RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t value);
void DrawLineStyled(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t value,
                    uint16_t* pattern, uint16_t* diagonal);

// ---------------------------------------------------------------------------
// Rectangles and fills (boxes.cpp)
// ---------------------------------------------------------------------------
void FrameBox    (RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour);
void FillBox     (RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour);
void FillBoxFast (RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour);
void FrameFillBox(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2,
                  uint32_t interior, uint32_t border);

// ---------------------------------------------------------------------------
// Dots and the persistence fade (dots_and_fade.cpp)
// ---------------------------------------------------------------------------
void FadeBuffer     (RowTable rows, uint32_t height, uint32_t width);
void PlotSquare2    (RowTable rows, uint32_t x, uint32_t y, uint32_t colour);
void PlotSquare3    (RowTable rows, uint32_t x, uint32_t y, uint32_t colour);
void PlotSquare4    (RowTable rows, uint32_t x, uint32_t y, uint32_t colour);
void PlotSquare3Core(RowTable rows, uint32_t x, uint32_t y, uint32_t colour, uint32_t core);
void PlotSquare4Core(RowTable rows, uint32_t x, uint32_t y, uint32_t colour, uint32_t core);
void PlotGlow       (RowTable rows, uint32_t x, uint32_t y, uint32_t colour);
