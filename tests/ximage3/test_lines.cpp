// Tests of the line routines on tiny layers framed by guard bytes: every
// test compares the whole block, guards included, with the picture it
// expects, so a stray write anywhere fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tiny_layer.h"
#include "ximage3/raster.h"

namespace {

// Draws lines into small byte layers and compares each result with an expected picture built
// separately in a second layer of the same size. One table lists the positions of short lines by
// hand and is replayed through the per-pixel functions, the 2 x 2 block function and the dashed
// one. Later tests cover byte arithmetic at its limits, dash state carried from call to call, and
// random or very long lines computed by ClosedForm. The rule running through all of them is that a
// line includes its start point and leaves out its end point. An empty string from Mismatches is
// what a test takes as a match.
struct Pos {
    uint32_t x, y;
};

struct Line {
    uint32_t x1, y1, x2, y2;
};

// Used with SCOPED_TRACE, so a failure inside a loop names the line that caused it, for example
// (0,0)-(3,2).
std::string ToString(const Line& l)
{
    std::ostringstream s;
    s << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
    return s.str();
}

// Zero-filled layers in a frame of three guard pixels on every side, so the
// stride is larger than the width: a write one step past a row end lands in
// a guard column, and even the widest layers keep whole guard rows around.
constexpr raster_test::Frame kFrame{.margin = 3, .guardBytes = 0, .background = 0, .guard = 0};

class GuardedLayer : public raster_test::TinyLayer {
public:
    GuardedLayer(uint32_t width, uint32_t height) : TinyLayer(width, height, kFrame) {}
};

// ---------------------------------------------------------------------------
// Pixel selection: each line of the table through every member.

struct SelectionCase {
    Line line;
    // Holds as many entries as the larger of the two extents: the start point comes first, the end
    // point is left out, and a line of zero length has none.
    std::vector<Pos> positions;  // in the order visited
};

// Ties round away from the start point, so the two directions of one line can select different
// pixels. For (0,0)-(4,2) the minor step is one half: position 1 has y = 0.5 and goes to row 1.
// Drawn backwards from (4,2), the position at x = 1 has y = 0.5 again but goes to row 0.
const SelectionCase kSelection[] = {
    {{2, 2, 2, 2}, {}},
    {{0, 0, 1, 0}, {{0, 0}}},
    {{0, 0, 1, 1}, {{0, 0}}},
    {{0, 0, 3, 0}, {{0, 0}, {1, 0}, {2, 0}}},
    {{3, 0, 0, 0}, {{3, 0}, {2, 0}, {1, 0}}},
    {{0, 0, 0, 3}, {{0, 0}, {0, 1}, {0, 2}}},
    {{0, 3, 0, 0}, {{0, 3}, {0, 2}, {0, 1}}},
    {{0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
    {{3, 3, 0, 0}, {{3, 3}, {2, 2}, {1, 1}}},
    {{0, 3, 3, 0}, {{0, 3}, {1, 2}, {2, 1}}},
    {{0, 0, 4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
    {{4, 2, 0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
    {{0, 2, 4, 0}, {{0, 2}, {1, 1}, {2, 1}, {3, 0}}},
    {{4, 0, 0, 2}, {{4, 0}, {3, 1}, {2, 1}, {1, 2}}},
    {{0, 0, 5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
    {{0, 0, 7, 3}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}}},
    {{7, 3, 0, 0}, {{7, 3}, {6, 3}, {5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}}},
    {{0, 0, 2, 1}, {{0, 0}, {1, 1}}},
    {{2, 1, 0, 0}, {{2, 1}, {1, 0}}},
    {{0, 0, 2, 4}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
    {{2, 4, 0, 0}, {{2, 4}, {1, 3}, {1, 2}, {0, 1}}},
    {{0, 0, 1, 3}, {{0, 0}, {0, 1}, {1, 2}}},
    // Steeper than one half: the move onto the end point changes both axes.
    {{0, 0, 3, 2}, {{0, 0}, {1, 1}, {2, 1}}},
    {{2, 3, 0, 0}, {{2, 3}, {1, 2}, {1, 1}}},
};

// The table's lines fit a 9 x 6 layer with room for the 2 x 2 blocks.
constexpr uint32_t kTableWidth = 9, kTableHeight = 6;

// Members that change each selected pixel on its own. The values carry
// bits above the low 8, which must have no effect.
struct PixelMember {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the drawing value is
    // fixed inside each of them.
    void (*draw)(RowTable, const Line&);
    // Maps a pixel's old byte to its new one. The return type cuts the result to 8 bits, so 255 +
    // 1 becomes 0.
    uint8_t (*expect)(uint8_t);
};

// The high bits would show if they were used: with 0x1F0 only 0xF0 may count, so a pixel of 5
// becomes 5 + 240 = 245, while adding the full 496 would give 255.
const PixelMember kPixelMembers[] = {
    {"DrawLine", [](RowTable r, const Line& l) { DrawLine(r, l.x1, l.y1, l.x2, l.y2, 0x1A5); },
        [](uint8_t) -> uint8_t { return 0xA5; }},
    {"DrawLineInc", [](RowTable r, const Line& l) { DrawLineInc(r, l.x1, l.y1, l.x2, l.y2); },
        [](uint8_t p) -> uint8_t { return p + 1; }},
    {"DrawLineDec", [](RowTable r, const Line& l) { DrawLineDec(r, l.x1, l.y1, l.x2, l.y2); },
        [](uint8_t p) -> uint8_t { return p - 1; }},
    {"DrawLineXor",
        [](RowTable r, const Line& l) { DrawLineXor(r, l.x1, l.y1, l.x2, l.y2, 0x35A); },
        [](uint8_t p) -> uint8_t { return p ^ 0x5A; }},
    {"DrawLineAddSat",
        [](RowTable r, const Line& l) { DrawLineAddSat(r, l.x1, l.y1, l.x2, l.y2, 0x1F0); },
        [](uint8_t p) { return static_cast<uint8_t>(std::min(255, p + 0xF0)); }},
    {"DrawLineSubSat",
        [](RowTable r, const Line& l) { DrawLineSubSat(r, l.x1, l.y1, l.x2, l.y2, 0x1F0); },
        [](uint8_t p) { return static_cast<uint8_t>(std::max(0, p - 0xF0)); }},
};

// The dash pattern as the table's own positions predict it: one bit per
// position, plus one whenever the diagonal fraction carries on a move that
// changes both coordinates (the move onto the end point included).
void ExpectDashes(GuardedLayer& want, const SelectionCase& c, uint8_t value, uint16_t& pattern,
    uint16_t& diagonal)
{
    // The end point is never drawn, but the move onto it still counts for the diagonal fraction,
    // so it serves as the successor of the last position.
    const Pos end{c.line.x2, c.line.y2};
    for (size_t i = 0; i < c.positions.size(); ++i) {
        const Pos at = c.positions[i];
        // Bit 0 decides the current position and is tested before the rotation, so the pattern is
        // consumed from its lowest bit upwards.
        if (pattern & 1)
            want.At(at.x, at.y) = value;
        pattern = std::rotr(pattern, 1);
        const Pos next = i + 1 < c.positions.size() ? c.positions[i + 1] : end;
        if (next.x != at.x && next.y != at.y) {
            // The sum is kept in 32 bits so the carry out of the 16-bit word stays visible. From
            // 0xC000 the first diagonal move gives 0x12A0A: the word becomes 0x2A0A and the
            // pattern skips one extra bit.
            const uint32_t sum = diagonal + 0x6A0Au;
            diagonal = static_cast<uint16_t>(sum);
            if (sum > 0xFFFF)
                pattern = std::rotr(pattern, 1);
        }
    }
}

TEST(LineSelection, EveryMemberActsOnTheTablePositionsOnly)
{
    for (const SelectionCase& c : kSelection) {
        SCOPED_TRACE(ToString(c.line));
        const Line& l = c.line;

        for (const PixelMember& m : kPixelMembers) {
            SCOPED_TRACE(m.name);
            // Both layers start with the same varied content, so the comparison covers the
            // untouched pixels as well as the changed ones.
            GuardedLayer got(kTableWidth, kTableHeight), want(kTableWidth, kTableHeight);
            got.FillPattern();
            want.FillPattern();
            // The operation is applied once per listed position, so a function that visits a pixel
            // twice fails for the increment, decrement and xor members.
            for (Pos p : c.positions)
                want.At(p.x, p.y) = m.expect(want.At(p.x, p.y));
            m.draw(got.Rows(), l);
            EXPECT_EQ(got.Mismatches(want), "");
        }

        {
            SCOPED_TRACE("DrawLineThick");
            // The table visits x up to 7 and y up to 4, so the blocks reach x = 8 and y = 5, the
            // last column and row of this layer.
            GuardedLayer got(kTableWidth, kTableHeight), want(kTableWidth, kTableHeight);
            for (Pos p : c.positions)
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx)
                        want.At(p.x + dx, p.y + dy) = 0x77;
            DrawLineThick(got.Rows(), l.x1, l.y1, l.x2, l.y2, 0x277);
            EXPECT_EQ(got.Mismatches(want), "");
        }

        // A pattern with a single 1 bit at each place in turn picks out the
        // positions one by one, so this also checks the order of the visit.
        for (unsigned bit = 0; bit < 16; ++bit) {
            // Starting from 0, the third diagonal move is the first to carry (3 * 0x6A0A =
            // 0x13E1E); starting from 0xC000, the first one does. On (0,0)-(3,3) the former carry
            // falls on the move to the end point and shows only in the returned pattern, while the
            // latter makes bit 2, not bit 1, select (1,1).
            for (uint16_t diagonalStart : {uint16_t{0}, uint16_t{0xC000}}) {
                SCOPED_TRACE("DrawLineStyled bit " + std::to_string(bit) + " diagonal "
                    + std::to_string(diagonalStart));
                GuardedLayer got(kTableWidth, kTableHeight), want(kTableWidth, kTableHeight);
                uint16_t pattern = static_cast<uint16_t>(1u << bit), diagonal = diagonalStart;
                // The drawing function updates its two words through pointers, so the prediction
                // needs its own copies, taken before the call.
                uint16_t wantPattern = pattern, wantDiagonal = diagonal;
                ExpectDashes(want, c, 0x33, wantPattern, wantDiagonal);
                DrawLineStyled(got.Rows(), l.x1, l.y1, l.x2, l.y2, 0x433, &pattern, &diagonal);
                EXPECT_EQ(got.Mismatches(want), "");
                EXPECT_EQ(pattern, wantPattern);
                EXPECT_EQ(diagonal, wantDiagonal);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Pixel operations at their edges, on a one-position line in a 3 x 3 layer.

struct OperationCase {
    const char* name;
    void (*draw)(RowTable);  // draws (1,1)-(2,1)
    // The value of pixel (1,1) before and after the call; the rest of the layer has to stay zero,
    // the end point (2,1) included.
    uint8_t before, after;
};

// The saturating cases pass 0x1064, whose low byte is 100: 100 + 100 = 200 fits, 200 + 100 stops
// at 255, 150 - 100 = 50 fits and 50 - 100 stops at 0.
const OperationCase kOperations[] = {
    {"DrawLine keeps the low byte", [](RowTable r) { DrawLine(r, 1, 1, 2, 1, 0x1234); }, 0, 0x34},
    {"DrawLineInc wraps", [](RowTable r) { DrawLineInc(r, 1, 1, 2, 1); }, 255, 0},
    {"DrawLineDec wraps", [](RowTable r) { DrawLineDec(r, 1, 1, 2, 1); }, 0, 255},
    {"DrawLineInc below the wrap", [](RowTable r) { DrawLineInc(r, 1, 1, 2, 1); }, 254, 255},
    {"DrawLineDec above the wrap", [](RowTable r) { DrawLineDec(r, 1, 1, 2, 1); }, 1, 0},
    {"DrawLineAddSat adds", [](RowTable r) { DrawLineAddSat(r, 1, 1, 2, 1, 0x1064); }, 100, 200},
    {"DrawLineAddSat saturates", [](RowTable r) { DrawLineAddSat(r, 1, 1, 2, 1, 0x1064); }, 200,
        255},
    {"DrawLineSubSat subtracts", [](RowTable r) { DrawLineSubSat(r, 1, 1, 2, 1, 0x1064); }, 150,
        50},
    {"DrawLineSubSat saturates", [](RowTable r) { DrawLineSubSat(r, 1, 1, 2, 1, 0x1064); }, 50, 0},
};

TEST(LineOperations, EdgeValues)
{
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(c.name);
        GuardedLayer got(3, 3), want(3, 3);
        got.At(1, 1) = c.before;
        want.At(1, 1) = c.after;
        c.draw(got.Rows());
        EXPECT_EQ(got.Mismatches(want), "");
    }
}

TEST(LineOperations, XorTwiceRestores)
{
    // One shallow line, one full diagonal with x falling and y rising, one steep line drawn
    // towards 0 on both axes, and one horizontal line.
    const Line lines[] = {{0, 0, 7, 3}, {7, 0, 0, 7}, {5, 7, 2, 0}, {0, 4, 7, 4}};
    for (const Line& l : lines) {
        SCOPED_TRACE(ToString(l));
        GuardedLayer got(8, 8), original(8, 8);
        got.FillPattern();
        original.FillPattern();
        DrawLineXor(got.Rows(), l.x1, l.y1, l.x2, l.y2, 0xFF);
        // Without this check a function that draws nothing would pass, since the final comparison
        // only asks for the original picture.
        EXPECT_NE(got.Mismatches(original), "");
        DrawLineXor(got.Rows(), l.x1, l.y1, l.x2, l.y2, 0xFF);
        EXPECT_EQ(got.Mismatches(original), "");
    }
}

// The first segment leaves out its end (4,2) and the second draws it as its start, so the vertex
// is flipped once. If both drew it, the second xor would turn it back to 0. The far end (8,0)
// stays unset.
TEST(LineOperations, XorPolylineTouchesSharedVertexOnce)
{
    GuardedLayer got(9, 3), want(9, 3);
    DrawLineXor(got.Rows(), 0, 0, 4, 2, 0xFF);
    DrawLineXor(got.Rows(), 4, 2, 8, 0, 0xFF);
    for (Pos p :
        {Pos{0, 0}, Pos{1, 1}, Pos{2, 1}, Pos{3, 2}, Pos{4, 2}, Pos{5, 1}, Pos{6, 1}, Pos{7, 0}})
        want.At(p.x, p.y) = 0xFF;
    EXPECT_EQ(got.Mismatches(want), "");
}

// ---------------------------------------------------------------------------
// 2 x 2 blocks.

TEST(LineThick, BlocksReachOneColumnRightAndOneRowUp)
{
    struct Case {
        Line line;
        std::vector<Pos> pixels;
    };
    // Overlapping blocks merge: three positions along a row cover columns 0 to 3 and rows 0 to 1.
    // The vertical case visits y = 3, 2, 1, so its blocks fill rows 1 to 4 and leave row 0 empty.
    const Case cases[] = {
        {{0, 0, 3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {{0, 3, 0, 0}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {{2, 2, 2, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.line));
        GuardedLayer got(5, 6), want(5, 6);
        for (Pos p : c.pixels)
            want.At(p.x, p.y) = 9;
        DrawLineThick(got.Rows(), c.line.x1, c.line.y1, c.line.x2, c.line.y2, 9);
        EXPECT_EQ(got.Mismatches(want), "");
    }
}

// ---------------------------------------------------------------------------
// Dash patterns.

uint16_t RotateRight(uint16_t v, int n)
{
    // For example, 0x00FF rotated by 4 gives 0xF00F.
    return std::rotr(v, n);
}

TEST(LineStyled, PatternAndDiagonalWords)
{
    struct Case {
        Line line;
        uint16_t pattern, diagonal;
        std::vector<Pos> pixels;
        uint16_t patternAfter, diagonalAfter;
    };
    std::vector<Pos> rowDashes, columnDashes;
    // Pattern 0x00FF draws positions 0 to 7, skips 8 to 15 and starts over at 16. Twenty positions
    // rotate the word 20 times, which equals a rotation by 4.
    for (uint32_t i = 0; i < 20; ++i) {
        if (i < 8 || i >= 16)
            rowDashes.push_back({i, 0});
        if (i < 8 || i >= 16)
            columnDashes.push_back({0, i});
    }
    // Tracing (0,0)-(6,6) with 0x5555: the third and fifth diagonal moves carry, so positions 0 to
    // 5 use bits 0, 1, 2, 4, 5 and 7. Only the even bits are set, hence pixels 0, 2 and 3. Six
    // moves plus two carries rotate by 8, which leaves 0x5555 unchanged. Straight lines make no
    // diagonal move and return that word as it came.
    const Case cases[] = {
        {{0, 0, 20, 0}, 0x00FF, 0, rowDashes, RotateRight(0x00FF, 4), 0},
        {{0, 0, 0, 20}, 0x00FF, 0x1234, columnDashes, RotateRight(0x00FF, 4), 0x1234},
        {{0, 0, 6, 6}, 0x5555, 0, {{0, 0}, {2, 2}, {3, 3}}, 0x5555, uint16_t(6 * 0x6A0A)},
        {{0, 0, 10, 5}, 0x3333, 0, {{0, 0}, {1, 1}, {4, 2}, {7, 4}, {8, 4}}, 0x3333,
            uint16_t(5 * 0x6A0A)},
        {{3, 3, 3, 3}, 0x1234, 0x5678, {}, 0x1234, 0x5678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.line));
        GuardedLayer got(21, 21), want(21, 21);
        for (Pos p : c.pixels)
            want.At(p.x, p.y) = 9;
        // The cases are constant and the call writes both words back, so it works on copies.
        uint16_t pattern = c.pattern, diagonal = c.diagonal;
        DrawLineStyled(
            got.Rows(), c.line.x1, c.line.y1, c.line.x2, c.line.y2, 9, &pattern, &diagonal);
        EXPECT_EQ(got.Mismatches(want), "");
        EXPECT_EQ(pattern, c.patternAfter);
        EXPECT_EQ(diagonal, c.diagonalAfter);
    }
}

// Drawing a line in two pieces has to give the same pixels and final words as drawing it whole.
// This depends on the first piece counting the move onto the split point without drawing it, and
// on the second piece drawing it.
TEST(LineStyled, SplitLinesContinueThePattern)
{
    struct Case {
        Line whole, first, second;
    };
    // The split points are chosen so that the second piece, which starts its rounding afresh,
    // still selects the same pixels. On (0,0)-(20,10), ten steps of one half give exactly 5 rows,
    // so (10,5) leaves no fraction behind.
    const Case cases[] = {
        {{0, 0, 20, 0}, {0, 0, 10, 0}, {10, 0, 20, 0}},
        {{0, 0, 20, 20}, {0, 0, 7, 7}, {7, 7, 20, 20}},
        {{0, 0, 20, 10}, {0, 0, 10, 5}, {10, 5, 20, 10}},
        {{0, 0, 9, 6}, {0, 0, 3, 2}, {3, 2, 9, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.whole));
        for (uint16_t diagonalStart : {uint16_t{0}, uint16_t{0xF000}}) {
            GuardedLayer whole(21, 21), split(21, 21);
            // pw and dw belong to the whole line, ps and ds to the split one. The split pair must
            // pass from the first piece to the second without a reset, or the dashes would start
            // over.
            uint16_t pw = 0x0F0F, dw = diagonalStart, ps = 0x0F0F, ds = diagonalStart;
            DrawLineStyled(
                whole.Rows(), c.whole.x1, c.whole.y1, c.whole.x2, c.whole.y2, 9, &pw, &dw);
            DrawLineStyled(
                split.Rows(), c.first.x1, c.first.y1, c.first.x2, c.first.y2, 9, &ps, &ds);
            DrawLineStyled(
                split.Rows(), c.second.x1, c.second.y1, c.second.x2, c.second.y2, 9, &ps, &ds);
            EXPECT_EQ(split.Mismatches(whole), "");
            EXPECT_EQ(ps, pw);
            EXPECT_EQ(ds, dw);
        }
    }
}

// ---------------------------------------------------------------------------
// Random lines against the closed form: position k lies k pixels along the
// major axis and (0x8000 + k * step) >> 16 along the minor one, where
// step = minor * 65536 / major (65536 for a diagonal, 0 for a straight line).

std::vector<Pos> ClosedForm(const Line& l)
{
    // The coordinates are unsigned, so the smaller is subtracted from the larger to keep the
    // difference from wrapping.
    const uint32_t dx = l.x2 > l.x1 ? l.x2 - l.x1 : l.x1 - l.x2;
    const uint32_t dy = l.y2 > l.y1 ? l.y2 - l.y1 : l.y1 - l.y2;
    const uint64_t major = std::max(dx, dy), minor = std::min(dx, dy);
    // An empty line has no major extent, so the division is skipped. For (0,0)-(7,3) the step is
    // 196608 / 7 = 28086, rounded down.
    const uint64_t step = major == 0 ? 0 : (minor << 16) / major;
    std::vector<Pos> positions;
    for (uint64_t k = 0; k < major; ++k) {
        const uint32_t along = static_cast<uint32_t>(k);
        // The 0x8000 adds half a pixel before the fraction is cut off. With step 28086, k = 2
        // gives 88940 >> 16 = 1 and k = 6 gives 201284 >> 16 = 3, as in the table.
        const uint32_t across = static_cast<uint32_t>((0x8000 + k * step) >> 16);
        const uint32_t ox = dx >= dy ? along : across, oy = dx >= dy ? across : along;
        positions.push_back(
            {l.x2 < l.x1 ? l.x1 - ox : l.x1 + ox, l.y2 < l.y1 ? l.y1 - oy : l.y1 + oy});
    }
    return positions;
}

// A random line of the given kind inside a width x height layer.
enum class Kind {
    kEmpty,
    kVertical,
    kHorizontal,
    kDiagonal,
    kAny
};

Line RandomLine(std::mt19937& random, Kind kind, uint32_t width, uint32_t height)
{
    auto pick = [&](uint32_t limit) { return static_cast<uint32_t>(random() % limit); };
    for (;;) {
        Line l{pick(width), pick(height), pick(width), pick(height)};
        if (kind == Kind::kEmpty)
            l.x2 = l.x1, l.y2 = l.y1;
        if (kind == Kind::kVertical)
            l.x2 = l.x1;
        if (kind == Kind::kHorizontal)
            l.y2 = l.y1;
        if (kind == Kind::kDiagonal) {
            const uint32_t n = l.x2 > l.x1 ? l.x2 - l.x1 : l.x1 - l.x2;
            l.y2 = random() & 1 ? l.y1 + n : l.y1 - n;  // wraps far out of range when below 0
        }
        // Only y2 can leave the layer, through the diagonal case; the other coordinates come from
        // pick. A rejected line is drawn again from scratch.
        if (l.y2 < height)
            return l;
    }
}

// Checks a line in both directions: forwards against the closed form, then with its ends swapped
// against the same positions mirrored through the midpoint.
TEST(LineProperty, RandomLinesMatchClosedFormAndReverseByPointReflection)
{
    constexpr uint32_t kW = 40, kH = 30;
    // Listing kAny twice gives it 1400 of the 4200 lines, and each other kind 700.
    const Kind kinds[] = {
        Kind::kEmpty, Kind::kVertical, Kind::kHorizontal, Kind::kDiagonal, Kind::kAny, Kind::kAny};
    // The fixed seed makes every run test the same lines, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int i = 0; i < 4200; ++i) {
        const Line l = RandomLine(random, kinds[i % 6], kW, kH);
        SCOPED_TRACE(ToString(l));

        // Incrementing zeroed pixels counts visits, so a pixel drawn twice reads 2 and fails.
        GuardedLayer counts(kW, kH), want(kW, kH);
        for (Pos p : ClosedForm(l))
            ++want.At(p.x, p.y);
        DrawLineInc(counts.Rows(), l.x1, l.y1, l.x2, l.y2);
        ASSERT_EQ(counts.Mismatches(want), "");

        GuardedLayer reversed(kW, kH), reflected(kW, kH);
        // For (0,0)-(4,2), position (1,1) is mirrored to (3,1) and the start (0,0) to (4,2). The
        // reversed line therefore includes the original end and leaves out the original start.
        for (Pos p : ClosedForm(l))
            reflected.At(l.x1 + l.x2 - p.x, l.y1 + l.y2 - p.y) = 1;
        DrawLine(reversed.Rows(), l.x2, l.y2, l.x1, l.y1, 1);
        ASSERT_EQ(reversed.Mismatches(reflected), "");
    }
}

TEST(LineProperty, LongestExtentsMatchClosedForm)
{
    // With an extent of 65535 the step is only 2 or 3, so a small rounding error would move a row
    // change sideways. On the first line, row 1 begins at k = 16384, where 32768 + 2 * 16384
    // reaches 65536.
    const Line lines[] = {{0, 0, 65535, 2}, {65535, 3, 0, 0}, {0, 0, 65535, 3}};
    for (const Line& l : lines) {
        SCOPED_TRACE(ToString(l));
        GuardedLayer counts(65536, 4), want(65536, 4);
        for (Pos p : ClosedForm(l))
            ++want.At(p.x, p.y);
        DrawLineInc(counts.Rows(), l.x1, l.y1, l.x2, l.y2);
        EXPECT_EQ(counts.Mismatches(want), "");
    }
    // The same extent along y, drawn towards 0 on both axes, covers the steep case.
    const Line tall{2, 65535, 0, 0};
    GuardedLayer counts(3, 65536), want(3, 65536);
    for (Pos p : ClosedForm(tall))
        ++want.At(p.x, p.y);
    DrawLineInc(counts.Rows(), tall.x1, tall.y1, tall.x2, tall.y2);
    EXPECT_EQ(counts.Mismatches(want), "");
}

}  // namespace
