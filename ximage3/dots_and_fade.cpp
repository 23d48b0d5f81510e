// dots_and_fade.cpp - small fixed-size dots and the persistence fade.
//
// Coordinates as in raster.h. A dot takes the address of its lowest row once
// and steps upwards by the row stride; each row is one 16- or 32-bit store of
// the colour repeated (plus one byte for a row three pixels wide), unaligned
// where the dot is.
#include "kernels/fade_kernels.h"
#include "kernels/vector_support.h"
#include "ximage3/raster.h"
#include "ximage3/raster_detail.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------
// Fade

// The run is the first height x width bytes of the layer counted from the
// start of row 0, straight across row ends; only the product matters. An
// empty run writes nothing.
void FadeBuffer(RowTable rows, uint32_t height, uint32_t width)
{
    assert(rows != nullptr);
    const std::size_t count = std::size_t{height} * width;
    if (count == 0)
        return;
    static const auto kernel = CpuHasAvx2() ? FadeBytesAvx2 : FadeBytesPortable;
    kernel(rows[0], count);
}

// ---------------------------------------------------------------------------
// Dots

namespace {

using raster_detail::LowByte;
using raster_detail::Repeat16;
using raster_detail::Repeat32;
using raster_detail::Store16;
using raster_detail::Store32;

// One row of a square dot: 2, 3 or 4 bytes of colour c from p.
void Row2(uint8_t* p, uint8_t c)
{
    Store16(p, Repeat16(c));
}
void Row3(uint8_t* p, uint8_t c)
{
    Store16(p, Repeat16(c));
    p[2] = c;
}
void Row4(uint8_t* p, uint8_t c)
{
    Store32(p, Repeat32(c));
}

// One row of three different bytes: a 16-bit store of the first two, then the
// third. The pair goes through a byte array, so it is right on any byte order.
void Row3Of(uint8_t* p, uint8_t left, uint8_t middle, uint8_t right)
{
    const uint8_t pair[2] = {left, middle};
    uint16_t word;
    std::memcpy(&word, pair, sizeof word);
    Store16(p, word);
    p[2] = right;
}

template <void (*WriteRow)(uint8_t*, uint8_t)>
void Square(RowTable rows, uint32_t x, uint32_t y, int side, uint8_t c)
{
    const std::ptrdiff_t stride = RowStride(rows);
    uint8_t* p = rows[y] + x;
    for (int i = 0; i < side; ++i, p += stride)
        WriteRow(p, c);
}

}  // namespace

// (x, y) is the bottom-left pixel of each square dot.
void PlotSquare2(RowTable rows, uint32_t x, uint32_t y, uint32_t colour)
{
    Square<Row2>(rows, x, y, 2, LowByte(colour));
}

void PlotSquare3(RowTable rows, uint32_t x, uint32_t y, uint32_t colour)
{
    Square<Row3>(rows, x, y, 3, LowByte(colour));
}

void PlotSquare4(RowTable rows, uint32_t x, uint32_t y, uint32_t colour)
{
    Square<Row4>(rows, x, y, 4, LowByte(colour));
}

// The square first, then the core over it: the core colour wins in the core.
void PlotSquare3Core(RowTable rows, uint32_t x, uint32_t y, uint32_t colour, uint32_t core)
{
    PlotSquare3(rows, x, y, colour);
    rows[y][RowStride(rows) + x + 1] = LowByte(core);
}

void PlotSquare4Core(RowTable rows, uint32_t x, uint32_t y, uint32_t colour, uint32_t core)
{
    PlotSquare4(rows, x, y, colour);
    const std::ptrdiff_t stride = RowStride(rows);
    uint8_t* p = rows[y] + stride + x + 1;
    Row2(p, LowByte(core));
    Row2(p + stride, LowByte(core));
}

// (x, y) is the middle of the dot's left column: it covers columns x to x + 2
// and rows y - 1 to y + 1, centred on (x + 1, y). Edges are colour - 2 and
// corners colour - 3, both modulo 256.
void PlotGlow(RowTable rows, uint32_t x, uint32_t y, uint32_t colour)
{
    assert(y >= 1);
    const uint8_t centre = LowByte(colour);
    const uint8_t edge = static_cast<uint8_t>(centre - 2);
    const uint8_t corner = static_cast<uint8_t>(centre - 3);
    const std::ptrdiff_t stride = RowStride(rows);
    uint8_t* p = rows[y - 1] + x;
    Row3Of(p, corner, edge, corner);
    Row3Of(p + stride, edge, centre, edge);
    Row3Of(p + 2 * stride, corner, edge, corner);
}
