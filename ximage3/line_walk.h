// line_walk.h - the one pixel walk behind every line routine of lines.cpp.
//
// Coordinates as in raster.h. The walk moves a byte pointer through the
// layer: a step in x adds +-1, a step in y adds +-stride. The case of the
// line and both of its directions are turned into pointer deltas before the
// first pixel, so that each position costs the pixel operation, one 16-bit
// add and a pointer add, and no per-position branch looks at the case again.
//
// The pixel operation is a template argument, a small object with
//   void Plot(uint8_t* p);   // act on the selected pixel at p
//   void MovedBothAxes();    // the walk just made a move that changed x and y
// Both are inlined into the loop; an empty MovedBothAxes costs nothing.
//
// Contract: the rectangle spanned by the end points lies inside the layer
// (and whatever the operation touches around a position), and both extents
// |x2 - x1| and |y2 - y1| are below 65536.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "ximage3/raster.h"
#include "ximage3/raster_detail.h"

namespace line_walk {

// The minor coordinate's fractional position along an x-major or y-major
// line, as a 16-bit fixed-point fraction of a pixel. It starts half a pixel
// in, so where the exact line passes midway between two pixels the minor
// coordinate has already moved toward the end point.
class MinorFraction {
public:
    static constexpr unsigned kBits = 16;
    static constexpr uint32_t kOne = uint32_t{1} << kBits;  // one pixel
    static constexpr uint16_t kHalf = kOne / 2;             // the start, 0x8000

    // minor < major < kOne, so the step fits in 16 bits and minor << kBits
    // in 32.
    MinorFraction(uint32_t minor, uint32_t major) : FStep(Step(minor, major))
    {
        assert(minor < major && major < kOne);
    }

    // minor * kOne / major, truncated. A division takes longer than the walk
    // of a short line, so for the short majors of the eye diagram's segments
    // it is a multiplication by the reciprocal ceil(2^48 / major) instead:
    // its error, less than minor * kOne / 2^48, stays below the 1 / major
    // that separates the quotient from the next whole number, because
    // minor * major * kOne < 2^48.
    static uint16_t Step(uint32_t minor, uint32_t major)
    {
        if (major < kReciprocals.size())
            return static_cast<uint16_t>((uint64_t{minor} * kReciprocals[major]) >> 32);
        return static_cast<uint16_t>((minor << kBits) / major);
    }

    // Advances one pixel along the major axis. Returns true when the fraction
    // carries, i.e. the minor coordinate moves one pixel too.
    bool Advance()
    {
        const uint16_t before = FFraction;
        FFraction = static_cast<uint16_t>(FFraction + FStep);
        return FFraction < before;
    }

private:
    static constexpr std::array<uint64_t, 256> kReciprocals = [] {
        std::array<uint64_t, 256> r{};
        for (uint64_t major = 1; major < r.size(); ++major)
            r[major] = ((uint64_t{1} << 48) + major - 1) / major;
        return r;
    }();

    uint16_t FStep;
    uint16_t FFraction = kHalf;
};

// Horizontal, vertical and exact diagonal lines: every move adds the same
// delta. kDiagonal tells the operation that each move changes both axes.
template <bool kDiagonal, class Op>
inline void WalkStraight(uint8_t* p, ptrdiff_t move, uint32_t count, Op& op)
{
    for (; count != 0; --count) {
        op.Plot(p);
        p += move;
        if constexpr (kDiagonal)
            op.MovedBothAxes();
    }
}

// The carries of a fraction walk follow the bits of the slope, a pattern no
// branch predictor learns. Even odds make the compiler select the move with a
// conditional move instead of a branch; the hint has to stand in the
// condition itself (through a function it is lost), hence a macro, private
// to this header.
#if defined(__GNUC__)
#define LINE_WALK_UNPREDICTABLE(condition) __builtin_expect_with_probability((condition), 1, 0.5)
#else
#define LINE_WALK_UNPREDICTABLE(condition) (condition)
#endif

// The value, which the optimiser can no longer see through. When one of the
// two moves is a constant (the x step of an x-major line), the compiler turns
// the select back into a branch despite the hint above; a move it cannot
// fold keeps the conditional move.
inline ptrdiff_t Opaque(ptrdiff_t value)
{
#if defined(__GNUC__)
    asm("" : "+r"(value));
#endif
    return value;
}

// x-major and y-major lines: every move steps the major axis, and the moves
// on which the fraction carries step the minor axis too. Unrolled, since the
// eye diagram's segments are only some 25 pixels long and the loop's own
// count and branch are a good part of each position's cost.
template <class Op>
inline void WalkFraction(uint8_t* p, ptrdiff_t majorMove, ptrdiff_t minorMove, uint32_t count,
    MinorFraction fraction, Op& op)
{
    const ptrdiff_t bothMove = majorMove + minorMove;
    majorMove = Opaque(majorMove);
#pragma GCC unroll 8
    for (; count != 0; --count) {
        op.Plot(p);
        const bool carry = fraction.Advance();
        p += LINE_WALK_UNPREDICTABLE(carry) ? bothMove : majorMove;
        if (carry)
            op.MovedBothAxes();
    }
}

// The cases of a line whose x direction kXMove is settled, in the order
// that makes a line with both end points equal empty.
template <ptrdiff_t kXMove, class Op>
inline void WalkCases(uint8_t* start, uint32_t dx, uint32_t dy, ptrdiff_t yMove, Op& op)
{
    if (dx == 0)
        return WalkStraight<false>(start, yMove, dy, op);  // empty when dy == 0
    if (dy == 0)
        return WalkStraight<false>(start, kXMove, dx, op);
    if (dy < dx)
        return WalkFraction(start, kXMove, yMove, dx, MinorFraction(dy, dx), op);
    if (dy == dx)
        return WalkStraight<true>(start, kXMove + yMove, dx, op);
    return WalkFraction(start, yMove, kXMove, dy, MinorFraction(dx, dy), op);
}

// Visits the positions of the line from (x1, y1) to (x2, y2), start point
// first, end point excluded, and applies op to each. An axis runs backwards
// when its end coordinate is below its start coordinate (compared as
// unsigned).
//
// Each short line pays for its set-up in full: the walk's first moves wait
// for the step, which waits for the extents. The x direction is a branch, so
// that the x extent is known as soon as the branch is predicted (the eye
// diagram draws all its traces left to right); the y direction, up or down at
// random along a trace, would be mispredicted on every other segment and is
// applied as a mask instead.
template <class Op>
inline void WalkLine(RowTable rows, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, Op& op)
{
    const ptrdiff_t yBack = -ptrdiff_t{y2 < y1};  // all ones when y runs backwards
    const uint32_t dy = ((y2 - y1) ^ static_cast<uint32_t>(yBack)) - static_cast<uint32_t>(yBack);
    const ptrdiff_t yMove = (RowStride(rows) ^ yBack) - yBack;
    assert((x2 < x1 ? x1 - x2 : x2 - x1) < MinorFraction::kOne && dy < MinorFraction::kOne);

    uint8_t* const start = rows[y1] + x1;
    if (x2 < x1)
        return WalkCases<-1>(start, x1 - x2, dy, yMove, op);
    return WalkCases<1>(start, x2 - x1, dy, yMove, op);
}

}  // namespace line_walk

#undef LINE_WALK_UNPREDICTABLE
