// Dots and the persistence fade, pixel-exact on tiny layers with guard bytes.
//
// The fade runs through FadeBuffer and through each of its kernels directly,
// so the portable loop is covered on a processor that has AVX2 as well.
#include "kernels/fade_kernels.h"
#include "kernels/vector_support.h"
#include "ximage3/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/tiny_layer.h"

namespace {

using raster_test::TinyLayer;

// ---------------------------------------------------------------------------
// Fade

struct FadePath {
    const char* name;
    // Captureless lambdas convert to this plain pointer, which hides the kernels' differing
    // signatures behind one call on a layer.
    void (*fade)(TinyLayer&);
};

std::vector<FadePath> AvailableFadePaths()
{
    // FadeBuffer takes the row table with height before width, while the kernels take a flat run.
    // Both cover the same bytes because a layer without margin has its rows back to back.
    std::vector<FadePath> paths = {
        {"FadeBuffer", [](TinyLayer& l) { FadeBuffer(l.Rows(), l.Height(), l.Width()); }},
        {"portable", [](TinyLayer& l) { FadeBytesPortable(l.First(), l.Size()); }},
    };
    // The kernel may be called only where the processor has AVX2, so the path is listed only then.
    if (CpuHasAvx2())
        paths.push_back({"AVX2", [](TinyLayer& l) { FadeBytesAvx2(l.First(), l.Size()); }});
    return paths;
}

struct FadeCase {
    // afterOne is the value after a single fade, stepsToZero the number of fades until the byte
    // first reads 0. From 32 up that is start % 32 + 1: 200 takes 8 fades down to 192, and the
    // ninth drops it to 0. Below 32 it is the start value itself.
    int start, afterOne, stepsToZero;
};

constexpr FadeCase kFadeCases[] = {
    {0, 0, 0},
    {1, 0, 1},
    {2, 1, 2},
    {17, 16, 17},
    {31, 30, 31},
    {32, 0, 1},
    {64, 0, 1},
    {96, 0, 1},
    {128, 0, 1},
    {160, 0, 1},
    {192, 0, 1},
    {224, 0, 1},
    {33, 32, 2},
    {97, 96, 2},
    {127, 126, 32},
    {200, 199, 9},
    {255, 254, 32},
};
constexpr std::size_t kFadeCaseCount = std::size(kFadeCases);

// 80 bytes: two vector steps, one more vector and a tail of 16 on AVX2. Every
// byte takes the case of its offset, so each vector sees a mixture.
TEST(Fade, EveryBandStepsDownThenDropsToZero)
{
    for (const FadePath& path : AvailableFadePaths()) {
        SCOPED_TRACE(path.name);
        // With 17 cases over 80 bytes, each case occurs at least four times, 17 bytes apart, and
        // so falls on different positions within a 32-byte vector.
        TinyLayer layer(40, 2);
        for (std::size_t i = 0; i < layer.Size(); ++i) {
            layer.Paint(i, static_cast<uint8_t>(kFadeCases[i % kFadeCaseCount].start));
            // Must follow Paint, which sets the layer and the expectation alike and would
            // overwrite this value.
            layer.Expect(i, static_cast<uint8_t>(kFadeCases[i % kFadeCaseCount].afterOne));
        }
        path.fade(layer);
        EXPECT_EQ(layer.Mismatches(), "");

        for (std::size_t i = 0; i < layer.Size(); ++i)
            layer.Paint(i, static_cast<uint8_t>(kFadeCases[i % kFadeCaseCount].start));
        // -1 marks a byte that has not reached 0 yet.
        std::vector<int> fadesToZero(layer.Size(), -1);
        // Bytes are inspected before the fade, so the counter equals the fades already done and a
        // start of 0 records 0. The longest case needs 32, and the rounds beyond it check that a
        // byte at 0 stays there instead of wrapping to 255.
        for (int fades = 0; fades <= 40; ++fades) {
            for (std::size_t i = 0; i < layer.Size(); ++i) {
                if (layer.At(i) == 0 && fadesToZero[i] < 0)
                    fadesToZero[i] = fades;
                if (fadesToZero[i] >= 0) {
                    EXPECT_EQ(layer.At(i), 0) << "byte " << i << " left 0";
                }
            }
            path.fade(layer);
        }
        for (std::size_t i = 0; i < layer.Size(); ++i) {
            const FadeCase& c = kFadeCases[i % kFadeCaseCount];
            EXPECT_EQ(fadesToZero[i], c.stepsToZero) << "start value " << c.start;
        }
    }
}

TEST(FadeBuffer, TraceIntensityRunsDownItsRampOver32Frames)
{
    TinyLayer layer(8, 2);
    for (std::size_t i = 0; i < layer.Size(); ++i)
        layer.Paint(i, 127);
    std::vector<int> seen;
    for (int frame = 1; frame <= 33; ++frame) {
        FadeBuffer(layer.Rows(), layer.Height(), layer.Width());
        // All bytes must agree before byte 0 may stand for the whole layer.
        for (std::size_t i = 1; i < layer.Size(); ++i)
            ASSERT_EQ(layer.At(i), layer.At(0));
        seen.push_back(layer.At(0));
    }
    // Entry n holds the value after n + 1 fades: 31 fades take 127 down to 96, and the 32nd drops
    // it to 0.
    EXPECT_EQ(seen[0], 126);
    EXPECT_EQ(seen[30], 96);
    EXPECT_EQ(seen[31], 0);
    EXPECT_EQ(seen[32], 0);
}

// The run is height x width bytes straight from the start of row 0; the rest
// of the layer, and the guards, keep their values.
TEST(FadeBuffer, FadesOnlyTheFirstHeightTimesWidthBytes)
{
    struct RunCase {
        uint32_t height, width;
        std::size_t faded;
    };
    // The layer holds 64 x 4 = 256 bytes. 3 x 40 fades all of row 0 and 56 bytes of row 1. 40 x 3
    // names more rows than the table has and works only because the run is flat. A zero in either
    // dimension must change nothing.
    const RunCase cases[] = {
        {3, 40, 120},
        {40, 3, 120},
        {4, 64, 256},
        {1, 1, 1},
        {2, 9, 18},
        {0, 64, 0},
        {4, 0, 0},
        {0, 0, 0},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " x " << c.width);
        TinyLayer layer(64, 4);
        for (std::size_t i = 0; i < layer.Size(); ++i)
            layer.Paint(i, 127);
        // Lowers the expectation for the run alone; the bytes after it stay expected at 127.
        for (std::size_t i = 0; i < c.faded; ++i)
            layer.Expect(i, 126);
        FadeBuffer(layer.Rows(), c.height, c.width);
        EXPECT_EQ(layer.Mismatches(), "");
    }
}

TEST(Fade, Avx2MatchesPortableOnRandomRuns)
{
    if (!CpuHasAvx2())
        GTEST_SKIP() << "processor without AVX2";
    // The fixed seed repeats the same runs each time, so a failure can be reproduced.
    std::mt19937 rng(77);
    std::uniform_int_distribution<std::size_t> length(0, 300), offset(0, 31);
    for (int round = 0; round < 500; ++round) {
        // The first three rounds use long runs of 4096, 4127 and 4158 bytes; the others use 0 to
        // 300, which includes the empty run.
        const std::size_t n = round < 3 ? 4096 + 31 * round : length(rng);
        const std::size_t at = offset(rng);
        // With an offset of at most 31, the 64 spare bytes leave at least 33 behind the run to
        // show a write past its end.
        std::vector<uint8_t> original(n + 64);
        for (uint8_t& b : original)
            b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> portable = original, avx2 = original;
        FadeBytesPortable(portable.data() + at, n);
        FadeBytesAvx2(avx2.data() + at, n);
        ASSERT_EQ(avx2, portable) << n << " bytes at offset " << at;
        // Equality with the portable result would miss both kernels straying alike, so the bytes
        // before and after the run are compared with the original.
        ASSERT_TRUE(std::equal(avx2.begin(), avx2.begin() + at, original.begin()));
        ASSERT_TRUE(std::equal(avx2.begin() + at + n, avx2.end(), original.begin() + at + n));
    }
}

// ---------------------------------------------------------------------------
// Dots

struct DotCase {
    const char* what;
    // Each entry fixes its own coordinates and colours, so the test needs only the row table.
    void (*draw)(RowTable);
    // This can differ from the coordinates passed: PlotGlow at (10, 20) writes columns 10 to 12
    // but rows 19 to 21, one below its y argument.
    uint32_t left, bottom;                 // lowest-left pixel written
    // values[dy][dx] is the byte at (left + dx, bottom + dy). For PlotGlow the edges are the
    // colour less 2 and the corners less 3, modulo 256: colour 2 gives edges of 0 and corners of
    // 255.
    std::vector<std::vector<int>> values;  // bottom row first
};

// Colour arguments carry junk above the low byte, which must be ignored.
const DotCase kDotCases[] = {
    {"PlotSquare2", [](RowTable r) { PlotSquare2(r, 3, 1, 0x1C7); }, 3, 1,
        {{0xC7, 0xC7}, {0xC7, 0xC7}}},
    {"PlotSquare3", [](RowTable r) { PlotSquare3(r, 10, 20, 7); }, 10, 20,
        {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}},
    {"PlotSquare4", [](RowTable r) { PlotSquare4(r, 3, 1, 0x109); }, 3, 1,
        {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}}},
    {"PlotSquare4 in the top right corner", [](RowTable r) { PlotSquare4(r, 12, 20, 3); }, 12, 20,
        {{3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}}},
    {"PlotSquare3Core", [](RowTable r) { PlotSquare3Core(r, 10, 20, 5, 0x309); }, 10, 20,
        {{5, 5, 5}, {5, 9, 5}, {5, 5, 5}}},
    {"PlotSquare4Core", [](RowTable r) { PlotSquare4Core(r, 5, 2, 0x406, 11); }, 5, 2,
        {{6, 6, 6, 6}, {6, 11, 11, 6}, {6, 11, 11, 6}, {6, 6, 6, 6}}},
    {"PlotSquare4Core, core = colour", [](RowTable r) { PlotSquare4Core(r, 1, 0, 6, 6); }, 1, 0,
        {{6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}}},
    {"PlotGlow", [](RowTable r) { PlotGlow(r, 10, 20, 100); }, 10, 19,
        {{97, 98, 97}, {98, 100, 98}, {97, 98, 97}}},
    {"PlotGlow wrapping below 0", [](RowTable r) { PlotGlow(r, 1, 1, 2); }, 1, 0,
        {{255, 0, 255}, {0, 2, 0}, {255, 0, 255}}},
    {"PlotGlow of 1", [](RowTable r) { PlotGlow(r, 13, 22, 0x501); }, 13, 21,
        {{254, 255, 254}, {255, 1, 255}, {254, 255, 254}}},
};

TEST(Dots, WriteExactlyTheirBlockOverWhatWasThere)
{
    for (const DotCase& c : kDotCases) {
        SCOPED_TRACE(c.what);
        // At 16 x 24, the blocks starting at (12, 20) and (13, 21) end exactly at the top right
        // pixel, so a write one column or row too far lands in a neighbouring row or the guards.
        TinyLayer layer(16, 24);
        for (std::size_t dy = 0; dy < c.values.size(); ++dy)
            for (std::size_t dx = 0; dx < c.values[dy].size(); ++dx)
                layer.Expect(c.left + static_cast<uint32_t>(dx),
                    c.bottom + static_cast<uint32_t>(dy), static_cast<uint8_t>(c.values[dy][dx]));
        // Only the expectation has changed so far, so the drawing call alone has to produce the
        // block, and any other changed byte is reported too.
        c.draw(layer.Rows());
        EXPECT_EQ(layer.Mismatches(), "");
    }
}

}  // namespace
