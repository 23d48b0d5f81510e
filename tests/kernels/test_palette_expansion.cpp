// The palette expansion kernels against a plain model.
#include "kernels/palette_expansion.h"
#include "kernels/vector_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// Runs each palette expansion kernel on random blocks of indexes and compares the whole target
// with one filled by a plain lookup loop. Kernels that take bare colours and those that take a
// pair table are wrapped to one signature, so a single loop drives both kinds. The list is built
// at run time because the AVX2 kernels can only run where the processor supports them.
struct Kernel {
    const char* name;
    std::function<void(const IndexRows&, const uint32_t*)> expand;
};

// The pair kernels take a table built from the colours.
auto ThroughPairs(void (*expand)(const IndexRows&, const ColourPairs&))
{
    return [expand](const IndexRows& rows, const uint32_t* colours) {
        // The static belongs to the one lambda type, so both pair kernels share this table;
        // Empty() comes first so that nothing is compared before the first build.
        static ColourPairs pairs;
        if (pairs.Empty() || std::memcmp(pairs.Colours(), colours, 256 * sizeof *colours) != 0)
            pairs.Build(colours);
        expand(rows, pairs);
    };
}

std::vector<Kernel> KernelsOfThisProcessor()
{
    std::vector<Kernel> kernels{{"portable", palette_expansion::ExpandPortable},
        {"portable pairs", ThroughPairs(palette_expansion::ExpandPairsPortable)}};
    if (CpuHasAvx2()) {
        kernels.push_back({"AVX2", palette_expansion::ExpandAvx2});
        kernels.push_back({"AVX2 pairs", ThroughPairs(palette_expansion::ExpandPairsAvx2)});
    }
    return kernels;
}

// Blocks of every width up to a few vectors and some wide ones, at every
// alignment, rows top-down and bottom-up; nothing outside the rows' columns
// may change.
TEST(PaletteExpansion, KernelsWriteTheColourOfEveryIndexAndNothingElse)
{
    std::mt19937 random(15);
    std::vector<uint32_t> colours(256);
    for (uint32_t& c : colours)
        c = 0xFF000000u | (random() & 0xFFFFFF);
    for (const Kernel& kernel : KernelsOfThisProcessor()) {
        SCOPED_TRACE(kernel.name);
        for (int round = 0; round < 2000; ++round) {
            const int width = round < 1500 ? round % 150 : int(random() % 2200);
            // With at no more than 31, at least 9 pixels after each row stay as guard.
            const int height = 1 + round % 3, at = int(random() % 32), pitch = width + 40;
            const bool upwards = round % 2 == 1;
            std::vector<uint8_t> indexes(size_t(height) * size_t(pitch));
            for (uint8_t& i : indexes)
                i = uint8_t(random());
            // Every colour has 0xFF in its top byte, so none equals this fill and a stray colour
            // shows.
            std::vector<uint32_t> expected(indexes.size(), 0xDEADBEEF), target = expected;
            const auto first
                = [&](int row) { return (upwards ? height - 1 - row : row) * pitch + at; };
            for (int row = 0; row < height; ++row)
                for (int x = 0; x < width && at + x < pitch; ++x)
                    expected[size_t(first(row) + x)] = colours[indexes[size_t(first(row) + x)]];
            const int columns = std::min(width, pitch - at);
            // Signed, in elements: round 1 has width 1, height 2 and pitch 41, so row 0 starts at
            // 41 + at and the step is -41, or -164 bytes in the target.
            const std::ptrdiff_t step = upwards ? -pitch : pitch;
            kernel.expand({indexes.data() + first(0), step, target.data() + first(0),
                              step * std::ptrdiff_t(sizeof(uint32_t)), columns, height},
                colours.data());
            ASSERT_EQ(target, expected) << height << " rows of " << columns << " at " << at;
        }
    }
}

}  // namespace
