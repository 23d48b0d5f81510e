// Box outlines and fills, pixel-exact on tiny layers with guard bytes.
//
// Each case names its corners and how many pixels it must change; the shape
// (outline, fill, outline and inside) is checked over the ordered corners, and
// every other byte of the layer and its guards must keep its value.
#include "ximage3/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>

#include "tests/support/tiny_layer.h"

namespace {

using raster_test::kBackground;
using raster_test::TinyLayer;

struct BoxCase {
    const char* what;
    uint32_t x1, y1, x2, y2;
    int changes;  // pixels the call must write; 0 when it draws nothing
};

std::ostream& operator<<(std::ostream& out, const BoxCase& c)
{
    return out << c.what << " (" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

struct Span {
    uint32_t left, bottom, right, top;
    explicit Span(const BoxCase& c)
        : left(std::min(c.x1, c.x2)), bottom(std::min(c.y1, c.y2)), right(std::max(c.x1, c.x2)),
          top(std::max(c.y1, c.y2))
    {
    }
    bool OnOutline(uint32_t x, uint32_t y) const
    {
        return x == left || x == right || y == bottom || y == top;
    }
};

// Expects `inside(x, y)` for the pixels of the case's box; nothing when the
// case draws nothing. Then checks the layer and the change count.
template <typename ValueAt> void ExpectBox(TinyLayer& layer, const BoxCase& c, ValueAt valueAt)
{
    const Span s(c);
    if (c.changes != 0)
        for (uint32_t y = s.bottom; y <= s.top; ++y)
            for (uint32_t x = s.left; x <= s.right; ++x)
                layer.Expect(x, y, valueAt(s, x, y));
    EXPECT_EQ(layer.ExpectedChanges(), c.changes) << "case table and shape disagree";
    EXPECT_EQ(layer.Mismatches(), "");
}

// Colour arguments carry junk above the low byte, which must be ignored.
constexpr uint32_t kColourArg = 0x2C3;
constexpr uint8_t kColour = 0xC3;
constexpr uint32_t kWidth = 16, kHeight = 8;

TEST(FrameBox, DrawsTheClosedOutline)
{
    const BoxCase cases[] = {
        {"box", 2, 1, 9, 6, 24},
        {"box, corners swapped", 9, 6, 2, 1, 24},
        {"box, other diagonal", 9, 1, 2, 6, 24},
        {"vertical line", 4, 1, 4, 6, 6},
        {"horizontal line", 2, 3, 9, 3, 8},
        {"single pixel", 5, 5, 5, 5, 1},
        {"2 x 2", 5, 5, 6, 6, 4},
        {"whole layer", 0, 0, 15, 7, 44},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        TinyLayer layer(kWidth, kHeight);
        FrameBox(layer.Rows(), c.x1, c.y1, c.x2, c.y2, kColourArg);
        ExpectBox(layer, c, [](const Span& s, uint32_t x, uint32_t y) {
            return s.OnOutline(x, y) ? kColour : kBackground;
        });
    }
}

TEST(FillBox, FillsTheBoxUnlessCornersShareAColumnOrRow)
{
    const BoxCase cases[] = {
        {"box", 2, 1, 9, 6, 48},
        {"box, corners swapped", 9, 6, 2, 1, 48},
        {"box, x swapped", 9, 1, 2, 6, 48},
        {"box, y swapped", 2, 6, 9, 1, 48},
        {"2 x 2", 5, 5, 6, 6, 4},
        {"shared column", 4, 1, 4, 6, 0},
        {"shared row", 2, 3, 9, 3, 0},
        {"equal corners", 5, 5, 5, 5, 0},
        {"whole layer", 0, 0, 15, 7, 128},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        TinyLayer layer(kWidth, kHeight);
        FillBox(layer.Rows(), c.x1, c.y1, c.x2, c.y2, kColourArg);
        ExpectBox(layer, c, [](const Span&, uint32_t, uint32_t) { return kColour; });
    }
}

TEST(FillBoxFast, FillsExactlyTheSpanForEverySplit)
{
    const BoxCase cases[] = {
        {"2 bytes, 2 words, 2 bytes", 2, 1, 13, 4, 48},
        {"one trailing byte", 4, 2, 4, 2, 1},
        {"one leading byte", 3, 2, 3, 2, 1},
        {"three leading bytes", 1, 2, 3, 2, 3},
        {"three trailing bytes", 8, 3, 10, 5, 9},
        {"one word per row", 4, 0, 7, 7, 32},
        {"3 bytes, word, byte", 5, 1, 12, 2, 16},
        {"leading and trailing byte", 3, 6, 4, 7, 4},
        {"words only, whole layer", 0, 0, 15, 7, 128},
        {"shared row", 2, 3, 9, 3, 8},
        // Spans with no aligned split and corners out of order.
        {"column 4k+1 alone", 5, 2, 5, 2, 1},
        {"column 4k+2 alone", 6, 2, 6, 4, 3},
        {"columns 4k+1 to 4k+2", 13, 2, 14, 4, 6},
        {"corners swapped", 13, 4, 2, 1, 48},
        {"x swapped", 13, 1, 2, 4, 48},
        {"y swapped, narrow", 6, 4, 5, 2, 6},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        TinyLayer layer(kWidth, kHeight);
        FillBoxFast(layer.Rows(), c.x1, c.y1, c.x2, c.y2, kColourArg);
        ExpectBox(layer, c, [](const Span&, uint32_t, uint32_t) { return kColour; });
    }
}

// Spans of one or two columns strictly inside an aligned group of four.
bool HasNoWordSplit(uint32_t x1, uint32_t x2)
{
    const auto inner = [](uint32_t x) { return x % 4 == 1 || x % 4 == 2; };
    return x2 - x1 < 2 && inner(x1) && inner(x2);
}

// Rows up to 160 bytes reach the widest (unrolled, vector) store loops.
TEST(FillBoxFast, MatchesFillBoxOnRandomSpans)
{
    constexpr uint32_t kW = 160, kH = 5;
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<uint32_t> column(0, kW - 1), row(0, kH - 1);
    int compared = 0;
    while (compared < 2000) {
        uint32_t x1 = column(rng), x2 = column(rng), y1 = row(rng), y2 = row(rng);
        if (x1 >= x2 || y1 >= y2 || HasNoWordSplit(x1, x2))
            continue;
        TinyLayer bytewise(kW, kH), wordwise(kW, kH);
        const auto colour = static_cast<uint32_t>(rng());
        FillBox(bytewise.Rows(), x1, y1, x2, y2, colour);
        FillBoxFast(wordwise.Rows(), x1, y1, x2, y2, colour);
        ASSERT_EQ(wordwise.Mismatches(bytewise), "")
            << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ")";
        ++compared;
    }
}

TEST(FrameFillBox, DrawsBorderAndInsideOrNothingWhenNarrow)
{
    const BoxCase cases[] = {
        {"box", 2, 1, 9, 6, 48},
        {"box, corners swapped", 9, 6, 2, 1, 48},
        {"box, other diagonal", 2, 6, 9, 1, 48},
        {"three rows high", 2, 3, 9, 5, 24},
        {"smallest box drawn, 3 x 3", 2, 1, 4, 3, 9},
        {"two rows high", 2, 3, 9, 4, 0},
        {"two columns wide", 2, 1, 3, 6, 0},
        {"two columns wide, swapped", 3, 6, 2, 1, 0},
        {"shared column", 4, 1, 4, 6, 0},
        {"shared row", 2, 3, 9, 3, 0},
        {"whole layer", 0, 0, 15, 7, 128},
    };
    constexpr uint8_t kInterior = 5, kBorder = 8;
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        TinyLayer layer(kWidth, kHeight);
        FrameFillBox(layer.Rows(), c.x1, c.y1, c.x2, c.y2, 0x100 | kInterior, 0x700 | kBorder);
        ExpectBox(layer, c, [](const Span& s, uint32_t x, uint32_t y) {
            return s.OnOutline(x, y) ? kBorder : kInterior;
        });
    }
}

}  // namespace
