// raster.h - the raster routines of the 8-bit palette image library.
//
// Every routine works on one 8-bit layer through its row table and is a free
// function with the same calling shape:
//
//   Routine(rows, coordinates..., value(s)...)
//
// Coordinate convention, for all routines (the raster sources refer to it
// rather than repeat it):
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

#include <cstddef>
#include <cstdint>

// Entry i: the first byte of pixel row i, row 0 at the bottom.
using RowTable = uint8_t**;

// The distance in bytes from one row to the row above it; the rows form one
// block, so this is the same for every pair.
inline std::ptrdiff_t RowStride(RowTable rows)
{
    return rows[1] - rows[0];
}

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
// A line has max(|x2 - x1|, |y2 - y1|) positions, visited from the start
// point on: the longer (major) axis moves one pixel per position, the shorter
// (minor) axis moves when a 16-bit fraction, starting at 0x8000 and stepped by
// minor * 65536 / major, carries. Position k thus lies k pixels along the
// major axis and (0x8000 + k * step) >> 16 along the minor one. Lines with
// equal end points draw nothing.
// Both extents |x2 - x1| and |y2 - y1| must be below 65536; DrawLineThick
// also touches the column right of and the row above the spanned rectangle.
// ---------------------------------------------------------------------------
void DrawLine(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t value);
void DrawLineInc(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
void DrawLineDec(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
void DrawLineXor(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t mask);
void DrawLineAddSat(
    RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t amount);
void DrawLineSubSat(
    RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t amount);
void DrawLineThick(
    RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t value);
void DrawLineStyled(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2,
    uint32_t value, uint16_t* pattern, uint16_t* diagonal);

// ---------------------------------------------------------------------------
// Rectangles and fills (boxes.cpp)
//
// A box covers columns min(x1, x2) to max(x1, x2) and rows min(y1, y2) to
// max(y1, y2), both corners included. Each row run is written as one block.
//   FrameBox      the one-pixel outline, corners in any order. Corners sharing
//                 a column or a row give a line, equal corners one pixel.
//   FillBox       the whole box, corners in any order. Corners sharing a
//                 column or a row draw nothing.
//   FillBoxFast   the whole box with aligned 32-bit stores: per row up to
//                 three bytes up to a multiple-of-4 column, words, then up to
//                 three bytes. Corners sharing a column or a row fill that
//                 column or row. Meant for corners in order; corners out of
//                 order are put in order (the whole box is filled). A span of
//                 columns 4k+1 alone, 4k+2 alone or 4k+1 to 4k+2 is filled
//                 byte by byte, exactly that span.
//   FrameFillBox  outline in `border`, inside in `interior` (interior comes
//                 first), each pixel written once, corners in any order.
//                 Draws nothing when the corners share a column or a row,
//                 when y2 - y1 is 1, or when x2 - x1 is below 2: boxes two
//                 rows high or two columns wide have no inside.
// ---------------------------------------------------------------------------
void FrameBox(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour);
void FillBox(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour);
void FillBoxFast(
    RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour);
void FrameFillBox(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2,
    uint32_t interior, uint32_t border);

// ---------------------------------------------------------------------------
// Dots and the persistence fade (dots_and_fade.cpp)
//
// FadeBuffer lowers each of the first height x width bytes of the layer,
// counted straight through from the start of row 0 (row ends play no part,
// only the product counts), by one fade step. A palette index is a band (top
// three bits) and an intensity (low five bits): a byte of intensity above 0
// is lowered by one, a byte of intensity 0 becomes 0. So 127 goes 126, ...,
// 96, then 0. A height or width of 0 writes nothing. The run must fit in the
// layer. Uses AVX2 where the processor has it.
//
// The dots replace the pixels under them (no blending); only the low 8 bits
// of a colour are used:
//   PlotSquare2/3/4   an N x N block of colour, (x, y) its bottom-left pixel.
//   PlotSquare3Core   3 x 3 of colour, centre pixel (x+1, y+1) core.
//   PlotSquare4Core   4 x 4 of colour, inner 2 x 2 (x+1..x+2, y+1..y+2) core.
//   PlotGlow          3 x 3 over columns x..x+2 and rows y-1..y+1 (note: (x, y)
//                     is the middle of the left column; y >= 1): centre
//                     (x+1, y) colour, the four edge pixels colour - 2, the
//                     four corners colour - 3, modulo 256.
// ---------------------------------------------------------------------------
void FadeBuffer(RowTable rows, uint32_t height, uint32_t width);
void PlotSquare2(RowTable rows, uint32_t x, uint32_t y, uint32_t colour);
void PlotSquare3(RowTable rows, uint32_t x, uint32_t y, uint32_t colour);
void PlotSquare4(RowTable rows, uint32_t x, uint32_t y, uint32_t colour);
void PlotSquare3Core(RowTable rows, uint32_t x, uint32_t y, uint32_t colour, uint32_t core);
void PlotSquare4Core(RowTable rows, uint32_t x, uint32_t y, uint32_t colour, uint32_t core);
void PlotGlow(RowTable rows, uint32_t x, uint32_t y, uint32_t colour);
