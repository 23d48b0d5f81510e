// boxes.cpp - axis-parallel box outlines and fills on an 8-bit layer.
//
// Coordinates as in raster.h. Every routine takes the address of its lowest
// row once and steps upwards by the row stride.
#include "ximage3/raster.h"
#include "ximage3/raster_detail.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using raster_detail::LowByte;
using raster_detail::Repeat32;
using raster_detail::Store32;

// Puts lo and hi in ascending order.
void Order(uint32_t& lo, uint32_t& hi)
{
    if (hi < lo)
        std::swap(lo, hi);
}

// Sets `length` bytes from column x in each of the rows y1 to y2 (y1 <= y2).
void FillRows(
    RowTable rows, uint32_t x, uint32_t y1, uint32_t y2, std::size_t length, uint8_t colour)
{
    const std::ptrdiff_t stride = RowStride(rows);
    uint8_t* p = rows[y1] + x;
    for (uint32_t y = y1; y <= y2; ++y, p += stride)
        std::memset(p, colour, length);
}

// Sets column x in each of the rows y1 to y2 (y1 <= y2).
void FillColumn(RowTable rows, uint32_t x, uint32_t y1, uint32_t y2, uint8_t colour)
{
    const std::ptrdiff_t stride = RowStride(rows);
    uint8_t* p = rows[y1] + x;
    for (uint32_t y = y1; y <= y2; ++y, p += stride)
        *p = colour;
}

// `height` rows from p, each of `lead` bytes, `words` 32-bit words and
// `trail` bytes. The compiler widens the word loop to vector stores; the
// AVX2 clone stores 32 bytes at a time and is picked at load time where the
// processor has it. Unrolling keeps several stores in flight per loop step,
// which brings a 500-byte row to memset's speed.
__attribute__((target_clones("avx2", "default"))) void FillRowsInWords(uint8_t* p,
    std::ptrdiff_t stride, uint32_t height, uint32_t lead, std::size_t words, uint32_t trail,
    uint8_t colour)
{
    const uint32_t word = Repeat32(colour);
    for (uint32_t y = 0; y < height; ++y, p += stride) {
        uint8_t* q = p;
        for (uint32_t i = 0; i < lead; ++i)
            *q++ = colour;
#pragma GCC unroll 4
        for (std::size_t i = 0; i < words; ++i, q += 4)
            Store32(q, word);
        for (uint32_t i = 0; i < trail; ++i)
            *q++ = colour;
    }
}

}  // namespace

// Corners in any order; equal columns or rows give a line, equal corners a
// single pixel. The two columns supply all four corners.
void FrameBox(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour)
{
    assert(rows != nullptr);
    Order(x1, x2);
    Order(y1, y2);
    const uint8_t c = LowByte(colour);
    const std::size_t inner = x2 - x1;  // top and bottom rows, right column excluded
    std::memset(rows[y1] + x1, c, inner);
    std::memset(rows[y2] + x1, c, inner);
    FillColumn(rows, x1, y1, y2, c);
    FillColumn(rows, x2, y1, y2, c);
}

// Corners in any order; corners sharing a column or a row draw nothing.
void FillBox(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour)
{
    assert(rows != nullptr);
    if (x1 == x2 || y1 == y2)
        return;
    Order(x1, x2);
    Order(y1, y2);
    FillRows(rows, x1, y1, y2, std::size_t{x2} - x1 + 1, LowByte(colour));
}

// Meant for corners in order. Corners out of order are put in order, so the
// whole box is filled. A span that lies strictly inside one aligned group of
// four columns (a + t > L below) has no word-aligned split; it is filled byte
// by byte, which writes exactly the span.
void FillBoxFast(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour)
{
    assert(rows != nullptr);
    Order(x1, x2);
    Order(y1, y2);
    const uint8_t c = LowByte(colour);
    const std::size_t length = std::size_t{x2} + 1 - x1;
    const uint32_t lead = (4 - x1 % 4) % 4;
    const uint32_t trail = (x2 + 1) % 4;
    if (lead + trail > length) {
        FillRows(rows, x1, y1, y2, length, c);
        return;
    }
    const std::size_t words = (length - lead - trail) / 4;
    FillRowsInWords(rows[y1] + x1, RowStride(rows), y2 - y1 + 1, lead, words, trail, c);
}

// Corners in any order. Draws nothing when the corners share a column or a
// row, when the box is two rows high, or when x2 - x1 is below 2 (a box two
// columns wide has no inside and draws nothing either).
void FrameFillBox(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2,
    uint32_t interior, uint32_t border)
{
    assert(rows != nullptr);
    if (x1 == x2)
        return;
    Order(x1, x2);
    if (y1 == y2)
        return;
    Order(y1, y2);
    if (y2 - y1 == 1)
        return;
    if (x2 - x1 < 2)
        return;

    const uint8_t in = LowByte(interior);
    const uint8_t edge = LowByte(border);
    const std::size_t inside = x2 - x1 - 1;
    const std::ptrdiff_t stride = RowStride(rows);
    uint8_t* p = rows[y1] + x1;
    std::memset(p, edge, inside + 2);
    p += stride;
    for (uint32_t y = y1 + 1; y < y2; ++y, p += stride) {
        p[0] = edge;
        std::memset(p + 1, in, inside);
        p[inside + 1] = edge;
    }
    std::memset(p, edge, inside + 2);
}
