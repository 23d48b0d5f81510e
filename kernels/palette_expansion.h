// palette_expansion.h - how an 8-bit bitmap is shown on a 32-bit picture:
// every palette index becomes its colour, row by row.
//
// Plain C++ without Qt. The kernels read the indexes eight at a time and,
// through a pair table, take two pixels with each table load; what they
// cost against memcpy is in docs/performance.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A block of rows: indexes to expand and where their colours go. The
// pitches are the bytes from one row to the next (negative for rows that lie
// bottom-up in memory).
struct IndexRows {
    const uint8_t* indexes;
    std::ptrdiff_t indexPitch;
    uint32_t* target;
    std::ptrdiff_t targetPitch;
    int width;
    int height;
};

// target[x] = colours[indexes[x]] for the width columns of every row.
void ExpandIndexes(const IndexRows& rows, const uint32_t* colours);

// The colours of every two neighbouring indexes, so that an expansion takes
// two pixels with each table load: the entry of the two bytes i0 i1, read
// as one 16-bit number in memory order, holds colours[i0] and colours[i1]
// in memory order. 65,536 entries, 512 KiB. It pays off for pictures of few
// indexes in use, whose loads then stay in the first-level cache; for
// indexes spread all over the table one colour a load is faster.
class ColourPairs {
public:
    // Fills the table with the pairs of these 256 colours.
    void Build(const uint32_t* colours);
    bool Empty() const { return FPairs.empty(); }
    const uint32_t* Colours() const { return FColours; }
    const uint64_t* Pairs() const { return FPairs.data(); }

private:
    uint32_t FColours[256] = {};
    std::vector<uint64_t> FPairs;
};

// The same expansion through a built pair table.
void ExpandIndexes(const IndexRows& rows, const ColourPairs& pairs);

// The kernels behind them, one per instruction set; the AVX2 ones only
// where CpuHasAvx2() (vector_support.h) holds. For tests and benchmarks.
namespace palette_expansion {
void ExpandPortable(const IndexRows& rows, const uint32_t* colours);
void ExpandAvx2(const IndexRows& rows, const uint32_t* colours);
void ExpandPairsPortable(const IndexRows& rows, const ColourPairs& pairs);
void ExpandPairsAvx2(const IndexRows& rows, const ColourPairs& pairs);
}  // namespace palette_expansion
