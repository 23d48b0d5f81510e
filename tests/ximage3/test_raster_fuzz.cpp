// Randomised stress of every raster routine on layers allocated to their exact
// size: one heap block of width x height bytes and a row table of height
// entries, rows bottom first. Nothing surrounds them, so under
// AddressSanitizer a byte written or read outside the layer stops the run.
// Each call is replayed on a slow model of the layer that spells every
// routine out pixel by pixel, and the whole layer is compared after each
// call: a wrong pixel or a stray write inside the layer fails without
// sanitizers too.
//
// Arguments keep to what the routines ask of their callers: every pixel a
// routine may touch lies inside the layer. FillBoxFast also gets corners out
// of order and the narrow spans it is not meant for, which raster.h promises
// to fill exactly. Runs are reproducible: each layer has a fixed seed, and a
// failure (a sanitizer report included) names the seed and the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernels/fade_kernels.h"
#include "ximage3/raster.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define RASTER_FUZZ_HAVE_DEATH_CALLBACK 1
#endif

namespace {

// ---------------------------------------------------------------------------
// Calls

enum class Op {
    kLine,
    kLineInc,
    kLineDec,
    kLineXor,
    kLineAddSat,
    kLineSubSat,
    kLineThick,
    kLineStyled,
    kFrameBox,
    kFillBox,
    kFillBoxFast,
    kFrameFillBox,
    kSquare2,
    kSquare3,
    kSquare4,
    kSquare3Core,
    kSquare4Core,
    kGlow,
    kFade,
    kFadePortable,
    kCount
};

const char* const kOpNames[] = {
    "DrawLine",
    "DrawLineInc",
    "DrawLineDec",
    "DrawLineXor",
    "DrawLineAddSat",
    "DrawLineSubSat",
    "DrawLineThick",
    "DrawLineStyled",
    "FrameBox",
    "FillBox",
    "FillBoxFast",
    "FrameFillBox",
    "PlotSquare2",
    "PlotSquare3",
    "PlotSquare4",
    "PlotSquare3Core",
    "PlotSquare4Core",
    "PlotGlow",
    "FadeBuffer",
    "FadeBytesPortable",
};
static_assert(std::size(kOpNames) == static_cast<size_t>(Op::kCount));

// One routine call. a holds the arguments after the row table in their
// order: x1, y1, x2, y2, values for lines and boxes; x, y, colours for dots;
// height, width for FadeBuffer; the byte count for FadeBytesPortable.
// DrawLineStyled's two words are the run's, carried from call to call.
struct Call {
    Op op;
    uint32_t a[6];
};

int ArgCount(Op op)
{
    switch (op) {
    case Op::kLineInc:
    case Op::kLineDec:
        return 4;
    case Op::kLine:
    case Op::kLineXor:
    case Op::kLineAddSat:
    case Op::kLineSubSat:
    case Op::kLineThick:
    case Op::kLineStyled:
    case Op::kFrameBox:
    case Op::kFillBox:
    case Op::kFillBoxFast:
        return 5;
    case Op::kFrameFillBox:
        return 6;
    case Op::kSquare2:
    case Op::kSquare3:
    case Op::kSquare4:
    case Op::kGlow:
        return 3;
    case Op::kSquare3Core:
    case Op::kSquare4Core:
        return 4;
    case Op::kFade:
        return 2;
    default:
        return 1;
    }
}

// Into a fixed buffer: the sanitizer's death callback uses it too.
void Describe(const Call& c, char* out, size_t size)
{
    int n = std::snprintf(out, size, "%s(rows", kOpNames[static_cast<int>(c.op)]);
    for (int i = 0; i < ArgCount(c.op) && n > 0 && static_cast<size_t>(n) < size; ++i)
        n += std::snprintf(out + n, size - n, i < 4 ? ", %u" : ", 0x%X", c.a[i]);
    if (n > 0 && static_cast<size_t>(n) < size)
        std::snprintf(out + n, size - n, ")");
}

std::string Describe(const Call& c)
{
    char text[160];
    Describe(c, text, sizeof text);
    return text;
}

// ---------------------------------------------------------------------------
// The layer under test: exactly width x height bytes and height row pointers,
// each in a heap block of its own, nothing around them.

class ExactLayer {
public:
    ExactLayer(uint32_t width, uint32_t height)
        : FSize(size_t{width} * height), FPixels(new uint8_t[FSize]), FRows(new uint8_t*[height])
    {
        for (uint32_t y = 0; y < height; ++y)
            FRows[y] = FPixels.get() + size_t{y} * width;
    }

    RowTable Rows() { return FRows.get(); }
    uint8_t* Data() { return FPixels.get(); }
    size_t Size() const { return FSize; }

private:
    size_t FSize;
    std::unique_ptr<uint8_t[]> FPixels;
    std::unique_ptr<uint8_t*[]> FRows;
};

void Apply(const Call& c, RowTable rows, uint16_t& pattern, uint16_t& diagonal)
{
    const uint32_t* a = c.a;
    switch (c.op) {
    case Op::kLine:
        DrawLine(rows, a[0], a[1], a[2], a[3], a[4]);
        break;
    case Op::kLineInc:
        DrawLineInc(rows, a[0], a[1], a[2], a[3]);
        break;
    case Op::kLineDec:
        DrawLineDec(rows, a[0], a[1], a[2], a[3]);
        break;
    case Op::kLineXor:
        DrawLineXor(rows, a[0], a[1], a[2], a[3], a[4]);
        break;
    case Op::kLineAddSat:
        DrawLineAddSat(rows, a[0], a[1], a[2], a[3], a[4]);
        break;
    case Op::kLineSubSat:
        DrawLineSubSat(rows, a[0], a[1], a[2], a[3], a[4]);
        break;
    case Op::kLineThick:
        DrawLineThick(rows, a[0], a[1], a[2], a[3], a[4]);
        break;
    case Op::kLineStyled:
        DrawLineStyled(rows, a[0], a[1], a[2], a[3], a[4], &pattern, &diagonal);
        break;
    case Op::kFrameBox:
        FrameBox(rows, a[0], a[1], a[2], a[3], a[4]);
        break;
    case Op::kFillBox:
        FillBox(rows, a[0], a[1], a[2], a[3], a[4]);
        break;
    case Op::kFillBoxFast:
        FillBoxFast(rows, a[0], a[1], a[2], a[3], a[4]);
        break;
    case Op::kFrameFillBox:
        FrameFillBox(rows, a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
    case Op::kSquare2:
        PlotSquare2(rows, a[0], a[1], a[2]);
        break;
    case Op::kSquare3:
        PlotSquare3(rows, a[0], a[1], a[2]);
        break;
    case Op::kSquare4:
        PlotSquare4(rows, a[0], a[1], a[2]);
        break;
    case Op::kSquare3Core:
        PlotSquare3Core(rows, a[0], a[1], a[2], a[3]);
        break;
    case Op::kSquare4Core:
        PlotSquare4Core(rows, a[0], a[1], a[2], a[3]);
        break;
    case Op::kGlow:
        PlotGlow(rows, a[0], a[1], a[2]);
        break;
    case Op::kFade:
        FadeBuffer(rows, a[0], a[1]);
        break;
    case Op::kFadePortable:
        FadeBytesPortable(rows[0], a[0]);
        break;
    case Op::kCount:
        break;
    }
}

// ---------------------------------------------------------------------------
// The model: pixel (x, y) at y * width + x, each routine written out from its
// definition, one pixel at a time.

class Model {
public:
    Model(uint32_t width, uint32_t height) : FWidth(width), FPixels(size_t{width} * height) {}

    uint8_t* Data() { return FPixels.data(); }

    void Apply(const Call& c, uint16_t& pattern, uint16_t& diagonal)
    {
        const uint32_t* a = c.a;
        const uint8_t v = static_cast<uint8_t>(a[4]);
        switch (c.op) {
        case Op::kLine:
            Line(a, [&](int64_t x, int64_t y) { At(x, y) = v; });
            break;
        case Op::kLineInc:
            Line(a, [&](int64_t x, int64_t y) { ++At(x, y); });
            break;
        case Op::kLineDec:
            Line(a, [&](int64_t x, int64_t y) { --At(x, y); });
            break;
        case Op::kLineXor:
            Line(a, [&](int64_t x, int64_t y) { At(x, y) ^= v; });
            break;
        case Op::kLineAddSat:
            Line(a, [&](int64_t x, int64_t y) {
                At(x, y) = static_cast<uint8_t>(std::min(255, At(x, y) + v));
            });
            break;
        case Op::kLineSubSat:
            Line(a, [&](int64_t x, int64_t y) {
                At(x, y) = static_cast<uint8_t>(std::max(0, At(x, y) - v));
            });
            break;
        case Op::kLineThick:
            Line(a, [&](int64_t x, int64_t y) { Block(x, y, 2, 2, v); });
            break;
        case Op::kLineStyled:
            Styled(a, v, pattern, diagonal);
            break;
        case Op::kFrameBox:
            FrameBox(a);
            break;
        case Op::kFillBox:
            if (a[0] != a[2] && a[1] != a[3])
                FillOrdered(a, v);
            break;
        case Op::kFillBoxFast:
            FillOrdered(a, v);
            break;
        case Op::kFrameFillBox:
            FrameFillBox(a);
            break;
        case Op::kSquare2:
            Block(a[0], a[1], 2, 2, a[2]);
            break;
        case Op::kSquare3:
            Block(a[0], a[1], 3, 3, a[2]);
            break;
        case Op::kSquare4:
            Block(a[0], a[1], 4, 4, a[2]);
            break;
        case Op::kSquare3Core:
            Block(a[0], a[1], 3, 3, a[2]);
            Block(a[0] + 1, a[1] + 1, 1, 1, a[3]);
            break;
        case Op::kSquare4Core:
            Block(a[0], a[1], 4, 4, a[2]);
            Block(a[0] + 1, a[1] + 1, 2, 2, a[3]);
            break;
        case Op::kGlow:
            Glow(a[0], a[1], static_cast<uint8_t>(a[2]));
            break;
        case Op::kFade:
            Fade(uint64_t{a[0]} * a[1]);
            break;
        case Op::kFadePortable:
            Fade(a[0]);
            break;
        case Op::kCount:
            break;
        }
    }

private:
    uint8_t& At(int64_t x, int64_t y) { return FPixels.at(y * FWidth + x); }

    void Block(int64_t x, int64_t y, int w, int h, uint32_t colour)
    {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                At(x + i, y + j) = static_cast<uint8_t>(colour);
    }

    struct Point {
        int64_t x, y;
    };

    // Positions 0 to M of the line, M = max(|dx|, |dy|): position k lies k
    // pixels along the major axis and (0x8000 + k * step) >> 16 along the
    // minor one, step = minor * 65536 / M. This one formula also gives the
    // straight cases (step 0) and the diagonals (step 65536). Position M is
    // where the walk ends up after its last move; it is not drawn.
    static std::vector<Point> Path(const uint32_t* a)
    {
        const int64_t x1 = a[0], y1 = a[1], x2 = a[2], y2 = a[3];
        const int64_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        const int64_t sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
        const int64_t major = std::max(dx, dy), minor = std::min(dx, dy);
        const int64_t step = major == 0 ? 0 : minor * 65536 / major;
        std::vector<Point> path;
        for (int64_t k = 0; k <= major; ++k) {
            const int64_t across = (0x8000 + k * step) >> 16;
            path.push_back(dx >= dy ? Point{x1 + sx * k, y1 + sy * across}
                                    : Point{x1 + sx * across, y1 + sy * k});
        }
        return path;
    }

    template <class Plot> void Line(const uint32_t* a, Plot plot)
    {
        const std::vector<Point> path = Path(a);
        for (size_t k = 0; k + 1 < path.size(); ++k)
            plot(path[k].x, path[k].y);
    }

    // One pattern bit per position; a move that changes both coordinates adds
    // 0x6A0A to the diagonal word and, when that carries, skips one more bit.
    void Styled(const uint32_t* a, uint8_t v, uint16_t& pattern, uint16_t& diagonal)
    {
        const std::vector<Point> path = Path(a);
        for (size_t k = 0; k + 1 < path.size(); ++k) {
            if (pattern & 1)
                At(path[k].x, path[k].y) = v;
            pattern = std::rotr(pattern, 1);
            if (path[k].x != path[k + 1].x && path[k].y != path[k + 1].y) {
                const uint32_t sum = uint32_t{diagonal} + 0x6A0A;
                diagonal = static_cast<uint16_t>(sum);
                if (sum > 0xFFFF)
                    pattern = std::rotr(pattern, 1);
            }
        }
    }

    struct Box {
        int64_t x1, y1, x2, y2;
    };

    static Box Ordered(const uint32_t* a)
    {
        return {
            std::min(a[0], a[2]), std::min(a[1], a[3]), std::max(a[0], a[2]), std::max(a[1], a[3])};
    }

    void FillOrdered(const uint32_t* a, uint8_t v)
    {
        const Box b = Ordered(a);
        for (int64_t y = b.y1; y <= b.y2; ++y)
            for (int64_t x = b.x1; x <= b.x2; ++x)
                At(x, y) = v;
    }

    void FrameBox(const uint32_t* a)
    {
        const Box b = Ordered(a);
        for (int64_t y = b.y1; y <= b.y2; ++y)
            for (int64_t x = b.x1; x <= b.x2; ++x)
                if (x == b.x1 || x == b.x2 || y == b.y1 || y == b.y2)
                    At(x, y) = static_cast<uint8_t>(a[4]);
    }

    // Nothing when the corners share a column or a row, or the box is two
    // rows high or at most two columns wide.
    void FrameFillBox(const uint32_t* a)
    {
        const Box b = Ordered(a);
        if (b.x2 - b.x1 < 2 || b.y2 - b.y1 < 2)
            return;
        for (int64_t y = b.y1; y <= b.y2; ++y)
            for (int64_t x = b.x1; x <= b.x2; ++x) {
                const bool edge = x == b.x1 || x == b.x2 || y == b.y1 || y == b.y2;
                At(x, y) = static_cast<uint8_t>(edge ? a[5] : a[4]);
            }
    }

    void Glow(int64_t x, int64_t y, uint8_t colour)
    {
        for (int j = -1; j <= 1; ++j)
            for (int i = 0; i <= 2; ++i) {
                const int offCentre = (i != 1) + (j != 0);  // 0 centre, 1 edge, 2 corner
                At(x + i, y + j)
                    = static_cast<uint8_t>(colour - (offCentre == 0 ? 0 : offCentre + 1));
            }
    }

    void Fade(uint64_t count)
    {
        for (uint64_t i = 0; i < count; ++i) {
            uint8_t& p = FPixels.at(i);
            p = (p & 0x1F) ? p - 1 : 0;
        }
    }

    int64_t FWidth;
    std::vector<uint8_t> FPixels;
};

// ---------------------------------------------------------------------------
// Arguments within the callers' guarantees.

class CallMaker {
public:
    CallMaker(uint32_t seed, uint32_t width, uint32_t height)
        : FRng(seed), FWidth(width), FHeight(height)
    {
    }

    uint32_t Word() { return static_cast<uint32_t>(FRng()); }
    uint32_t Below(uint32_t n) { return Word() % n; }

    Call Next()
    {
        for (;;) {
            Call c{static_cast<Op>(Below(static_cast<uint32_t>(Op::kCount))), {}};
            if (Fill(c))
                return c;  // a dot too big for the layer is drawn again
        }
    }

private:
    // 0 to limit, the two ends more often than their share: a routine that
    // overshoots does it at the layer's edges.
    uint32_t Coord(uint32_t limit)
    {
        switch (Below(8)) {
        case 0:
            return 0;
        case 1:
            return limit;
        default:
            return Below(limit + 1);
        }
    }

    // Two points in [0, xmax] x [0, ymax] (a[0..3]), mostly of the shapes
    // with paths of their own or with narrow spans.
    void Points(uint32_t* a, uint32_t xmax, uint32_t ymax)
    {
        const uint32_t x = Coord(xmax), y = Coord(ymax);
        uint32_t x2 = Coord(xmax), y2 = Coord(ymax);
        switch (Below(6)) {
        case 0:
            y2 = y;
            break;  // horizontal
        case 1:
            x2 = x;
            break;  // vertical
        case 2: {   // exact diagonal in a random direction
            const bool right = Below(2), up = Below(2);
            const uint32_t room = std::min(right ? xmax - x : x, up ? ymax - y : y);
            const uint32_t d = Below(room + 1);
            x2 = right ? x + d : x - d;
            y2 = up ? y + d : y - d;
            break;
        }
        case 3:  // short: up to 3 pixels each way
            x2 = Near(x, xmax);
            y2 = Near(y, ymax);
            break;
        case 4:
            x2 = x;
            y2 = y;
            break;  // one point
        default:
            break;  // anywhere
        }
        a[0] = x, a[1] = y, a[2] = x2, a[3] = y2;
    }

    uint32_t Near(uint32_t v, uint32_t max)
    {
        const int64_t n = int64_t{v} + Below(7) - 3;
        return static_cast<uint32_t>(std::clamp<int64_t>(n, 0, max));
    }

    // An n x n dot with (a[0], a[1]) its bottom-left pixel; false if the
    // layer cannot hold it.
    bool Dot(uint32_t* a, uint32_t n)
    {
        if (FWidth < n || FHeight < n)
            return false;
        a[0] = Coord(FWidth - n);
        a[1] = Coord(FHeight - n);
        return true;
    }

    bool Fill(Call& c)
    {
        uint32_t* a = c.a;
        for (int i = 2; i < 6; ++i)
            a[i] = Word();  // values: their high bits must not count
        switch (c.op) {
        case Op::kLineThick:
            Points(a, FWidth - 2, FHeight - 2);
            break;
        case Op::kSquare2:
            return Dot(a, 2);
        case Op::kSquare3:
        case Op::kSquare3Core:
            return Dot(a, 3);
        case Op::kSquare4:
        case Op::kSquare4Core:
            return Dot(a, 4);
        case Op::kGlow:  // (x, y) is the middle of the left column
            if (!Dot(a, 3))
                return false;
            a[1] += 1;
            break;
        case Op::kFade:
            Fade(a);
            break;
        case Op::kFadePortable:
            a[0] = Below(FWidth * FHeight + 1);
            break;
        default:
            Points(a, FWidth - 1, FHeight - 1);
            break;
        }
        return true;
    }

    // Height and width passed in either order; the run from the whole layer
    // down to nothing, most of them not a multiple of the vector width.
    void Fade(uint32_t* a)
    {
        switch (Below(4)) {
        case 0:
            a[0] = FHeight, a[1] = FWidth;
            break;
        case 1:
            a[0] = FWidth, a[1] = FHeight;
            break;
        case 2:
            a[0] = 1, a[1] = Below(FWidth * FHeight + 1);
            break;
        default:
            a[0] = Below(FHeight + 1), a[1] = Below(FWidth + 1);
            break;
        }
    }

    std::mt19937 FRng;
    uint32_t FWidth, FHeight;
};

// ---------------------------------------------------------------------------
// The run

struct FuzzCase {
    uint32_t width, height, seed, calls;
};

// What a sanitizer report is about, printed by its death callback.
struct Current {
    const FuzzCase* fuzz = nullptr;
    size_t index = 0;
    Call call{};
} gCurrent;

#ifdef RASTER_FUZZ_HAVE_DEATH_CALLBACK
void PrintCurrentCall()
{
    if (gCurrent.fuzz == nullptr)
        return;
    char text[160];
    Describe(gCurrent.call, text, sizeof text);
    std::fprintf(stderr, "raster fuzz: seed %u, layer %u x %u, call %zu: %s\n", gCurrent.fuzz->seed,
        gCurrent.fuzz->width, gCurrent.fuzz->height, gCurrent.index, text);
}
#endif

// Both layers get the same random bytes (and the dash words a fresh start),
// so the pixel operations see every value; it also undoes the fades' drift
// toward 0.
void Scramble(CallMaker& maker, uint8_t* layer, uint8_t* model, size_t size, uint16_t* words)
{
    for (size_t i = 0; i < size; ++i)
        layer[i] = model[i] = static_cast<uint8_t>(maker.Word());
    words[0] = words[2] = static_cast<uint16_t>(maker.Word());
    words[1] = words[3] = static_cast<uint16_t>(maker.Word());
}

// Empty when equal, else the first differing pixel and how many differ.
std::string Difference(const uint8_t* got, const uint8_t* want, size_t size, uint32_t width)
{
    if (std::memcmp(got, want, size) == 0)
        return {};
    size_t count = 0, first = 0;
    for (size_t i = size; i-- > 0;)
        if (got[i] != want[i])
            ++count, first = i;
    return std::to_string(count) + " pixels differ, first (" + std::to_string(first % width) + ", "
        + std::to_string(first / width) + "): " + std::to_string(got[first]) + " not "
        + std::to_string(want[first]);
}

class RasterFuzz : public testing::TestWithParam<FuzzCase> {};

TEST_P(RasterFuzz, EveryRoutineMatchesTheModelAndStaysInsideTheLayer)
{
    const FuzzCase& fuzz = GetParam();
    ExactLayer layer(fuzz.width, fuzz.height);
    Model model(fuzz.width, fuzz.height);
    CallMaker maker(fuzz.seed, fuzz.width, fuzz.height);
    uint16_t words[4];  // pattern and diagonal of the layer, then of the model
    gCurrent.fuzz = &fuzz;

    for (size_t i = 0; i < fuzz.calls; ++i) {
        if (i % 256 == 0)
            Scramble(maker, layer.Data(), model.Data(), layer.Size(), words);
        const Call call = maker.Next();
        gCurrent.index = i;
        gCurrent.call = call;
        Apply(call, layer.Rows(), words[0], words[1]);
        model.Apply(call, words[2], words[3]);

        std::string diff = Difference(layer.Data(), model.Data(), layer.Size(), fuzz.width);
        if (words[0] != words[2] || words[1] != words[3])
            diff += " dash words " + std::to_string(words[0]) + ", " + std::to_string(words[1])
                + " not " + std::to_string(words[2]) + ", " + std::to_string(words[3]);
        if (!diff.empty()) {
            ADD_FAILURE() << "seed " << fuzz.seed << ", layer " << fuzz.width << " x "
                          << fuzz.height << ", call " << i << ": " << Describe(call) << ": "
                          << diff;
            break;
        }
    }
    gCurrent.fuzz = nullptr;
}

// From the smallest layer a row table serves (8 x 2) to the eye diagram's
// picture, with thin and flat ones between.
const FuzzCase kCases[] = {
    {8, 2, 101, 3000},
    {8, 4, 102, 3000},
    {16, 2, 103, 3000},
    {8, 400, 104, 2000},
    {504, 2, 105, 2000},
    {24, 6, 106, 3000},
    {40, 18, 107, 3000},
    {64, 64, 108, 3000},
    {136, 30, 109, 3000},
    {504, 400, 110, 2000},
};

INSTANTIATE_TEST_SUITE_P(Layers, RasterFuzz, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<FuzzCase>& testCase) {
        return std::to_string(testCase.param.width) + "x" + std::to_string(testCase.param.height);
    });

#ifdef RASTER_FUZZ_HAVE_DEATH_CALLBACK
const bool kDeathCallbackSet = (__sanitizer_set_death_callback(PrintCurrentCall), true);
#endif

}  // namespace
