// lines.cpp - the line routines: one shared walk (line_walk.h), eight pixel
// operations.
//
// Coordinates as in raster.h; each operation keeps just the low byte of its
// value, mask or amount when it is made.
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "ximage3/line_walk.h"
#include "ximage3/raster.h"
#include "ximage3/raster_detail.h"

namespace {

using line_walk::WalkLine;
using raster_detail::LowByte;

// Most operations do not care how the walk moves.
struct IgnoresMoves {
    void MovedBothAxes() const {}
};

struct SetPixel : IgnoresMoves {
    uint8_t value;
    void Plot(uint8_t* p) const { *p = value; }
};

struct IncrementPixel : IgnoresMoves {
    void Plot(uint8_t* p) const { *p = static_cast<uint8_t>(*p + 1); }
};

struct DecrementPixel : IgnoresMoves {
    void Plot(uint8_t* p) const { *p = static_cast<uint8_t>(*p - 1); }
};

struct XorPixel : IgnoresMoves {
    uint8_t mask;
    void Plot(uint8_t* p) const { *p = *p ^ mask; }
};

struct AddSaturated : IgnoresMoves {
    uint8_t amount;
    void Plot(uint8_t* p) const
    {
        const unsigned sum = unsigned{*p} + amount;
        *p = static_cast<uint8_t>(sum > 255 ? 255 : sum);
    }
};

struct SubtractSaturated : IgnoresMoves {
    uint8_t amount;
    void Plot(uint8_t* p) const { *p = static_cast<uint8_t>(*p > amount ? *p - amount : 0); }
};

// The 2 x 2 block anchored at the position: the pixel, the one to its right,
// and the two in the row above (one stride further on).
struct SetBlock2x2 : IgnoresMoves {
    uint8_t value;
    ptrdiff_t stride;
    void Plot(uint8_t* p) const
    {
        p[0] = value;
        p[1] = value;
        p[stride] = value;
        p[stride + 1] = value;
    }
};

// A 16-bit dash pattern, bit 0 governing the current pixel, rotated right
// once per position. A diagonal move is sqrt(2) pixels long, so each one adds
// sqrt(2) - 1 of a pixel to a fraction of its own, and every time that
// fraction carries the pattern skips one more bit: dashes keep about the same
// length at any slope. The move onto the (undrawn) end point counts as well,
// so a figure drawn as several calls dashes exactly like one long call.
class DashPattern {
public:
    static constexpr uint16_t kDiagonalExcess = 0x6A0A;  // (sqrt(2) - 1) * 65536, truncated

    DashPattern(uint8_t value, uint16_t pattern, uint16_t diagonal)
        : FValue(value), FPattern(pattern), FDiagonal(diagonal)
    {
    }

    void Plot(uint8_t* p)
    {
        if (FPattern & 1u)
            *p = FValue;
        FPattern = std::rotr(FPattern, 1);
    }

    void MovedBothAxes()
    {
        const uint16_t before = FDiagonal;
        FDiagonal = static_cast<uint16_t>(FDiagonal + kDiagonalExcess);
        if (FDiagonal < before)
            FPattern = std::rotr(FPattern, 1);
    }

    uint16_t Pattern() const { return FPattern; }
    uint16_t Diagonal() const { return FDiagonal; }

private:
    uint8_t FValue;
    uint16_t FPattern;
    uint16_t FDiagonal;
};

template <class Op>
void Draw(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, Op op)
{
    WalkLine(rows, x1, y1, x2, y2, op);
}

}  // namespace

void DrawLine(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t value)
{
    Draw(rows, x1, y1, x2, y2, SetPixel{{}, LowByte(value)});
}

void DrawLineInc(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    Draw(rows, x1, y1, x2, y2, IncrementPixel{});
}

void DrawLineDec(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    Draw(rows, x1, y1, x2, y2, DecrementPixel{});
}

void DrawLineXor(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t mask)
{
    Draw(rows, x1, y1, x2, y2, XorPixel{{}, LowByte(mask)});
}

void DrawLineAddSat(
    RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t amount)
{
    Draw(rows, x1, y1, x2, y2, AddSaturated{{}, LowByte(amount)});
}

void DrawLineSubSat(
    RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t amount)
{
    Draw(rows, x1, y1, x2, y2, SubtractSaturated{{}, LowByte(amount)});
}

// The block at each position reaches one column right and one row up, so
// those must lie inside the layer too.
void DrawLineThick(
    RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t value)
{
    Draw(rows, x1, y1, x2, y2, SetBlock2x2{{}, LowByte(value), RowStride(rows)});
}

// *pattern and *diagonal are read once here and stored back once, also when
// the line is empty, so consecutive calls continue one dash pattern.
void DrawLineStyled(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2,
    uint32_t value, uint16_t* pattern, uint16_t* diagonal)
{
    assert(pattern != nullptr && diagonal != nullptr);
    DashPattern dash(LowByte(value), *pattern, *diagonal);
    WalkLine(rows, x1, y1, x2, y2, dash);
    *pattern = dash.Pattern();
    *diagonal = dash.Diagonal();
}
