// palette_expansion.cpp - palette indexes to 32-bit colours.
//
// The expansion is one table load a pixel, or one for two pixels through a
// pair table; what is left to win is around the loads. The indexes are read
// eight at a time with one 64-bit load, and with AVX2 the eight colours are
// gathered into one vector and written with one 256-bit store (faster than
// eight 32-bit stores, and than the processor's own gather instruction).
#include "kernels/palette_expansion.h"

#include "kernels/vector_support.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cassert>
#include <cstddef>
#include <cstring>

using vector_support::kGroup;
using vector_support::Load64;

namespace palette_expansion {

namespace {

// The shift that brings the k-th of the n-bit parts of a 64-bit group, in
// memory order, to the low end.
constexpr int Shift(int k, int bits)
{
    return std::endian::native == std::endian::little ? bits * k : 64 - bits - bits * k;
}

void ExpandRowPortable(const uint8_t* indexes, uint32_t* target, int count, const uint32_t* colours)
{
    int i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        const uint64_t group = Load64(indexes + i);
        for (int k = 0; k < kGroup; ++k)
            target[i + k] = colours[(group >> Shift(k, 8)) & 0xFF];
    }
    for (; i < count; ++i)
        target[i] = colours[indexes[i]];
}

void ExpandRowPairsPortable(
    const uint8_t* indexes, uint32_t* target, int count, const ColourPairs& pairs)
{
    const uint64_t* table = pairs.Pairs();
    int i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        const uint64_t group = Load64(indexes + i);
        for (int k = 0; k < kGroup / 2; ++k)
            std::memcpy(
                target + i + 2 * k, &table[(group >> Shift(k, 16)) & 0xFFFF], sizeof(uint64_t));
    }
    for (; i < count; ++i)
        target[i] = pairs.Colours()[indexes[i]];
}

// All rows in one call: the eye diagram's paint is 280 rows, and a call
// through the processor's choice of kernel and its set-up for each cost some
// 7 % of the whole.
template <typename ExpandRow> void ExpandEachRow(const IndexRows& rows, ExpandRow expandRow)
{
    const uint8_t* indexes = rows.indexes;
    auto* target = reinterpret_cast<uint8_t*>(rows.target);
    for (int row = 0; row < rows.height; ++row) {
        expandRow(indexes, reinterpret_cast<uint32_t*>(target), rows.width);
        indexes += rows.indexPitch;
        target += rows.targetPitch;
    }
}

}  // namespace

void ExpandPortable(const IndexRows& rows, const uint32_t* colours)
{
    ExpandEachRow(rows, [colours](const uint8_t* indexes, uint32_t* target, int count) {
        ExpandRowPortable(indexes, target, count, colours);
    });
}

void ExpandPairsPortable(const IndexRows& rows, const ColourPairs& pairs)
{
    ExpandEachRow(rows, [&pairs](const uint8_t* indexes, uint32_t* target, int count) {
        ExpandRowPairsPortable(indexes, target, count, pairs);
    });
}

#ifdef KERNELS_HAVE_AVX2

namespace {

__attribute__((target("avx2"))) __m128i FourColours(uint32_t indexes, const uint32_t* colours)
{
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(colours[indexes & 0xFF]));
    v = _mm_insert_epi32(v, static_cast<int>(colours[(indexes >> 8) & 0xFF]), 1);
    v = _mm_insert_epi32(v, static_cast<int>(colours[(indexes >> 16) & 0xFF]), 2);
    return _mm_insert_epi32(v, static_cast<int>(colours[indexes >> 24]), 3);
}

__attribute__((target("avx2"))) __m128i FourColours(uint32_t indexes, const uint64_t* pairs)
{
    const __m128i low
        = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + (indexes & 0xFFFF)));
    return _mm_insert_epi64(low, static_cast<long long>(pairs[indexes >> 16]), 1);
}

// Eight pixels from one 64-bit load of their indexes, one 256-bit store.
template <typename Table>
__attribute__((target("avx2"))) void StoreEight(
    const uint8_t* indexes, uint32_t* target, Table table)
{
    const uint64_t group = Load64(indexes);
    const __m256i eight = _mm256_set_m128i(FourColours(static_cast<uint32_t>(group >> 32), table),
        FourColours(static_cast<uint32_t>(group), table));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), eight);
}

template <typename Table>
__attribute__((target("avx2"))) void ExpandRowAvx2(
    const uint8_t* indexes, uint32_t* target, int count, Table table, const uint32_t* colours)
{
    int i = 0;
    for (; i + kGroup <= count; i += kGroup)
        StoreEight(indexes + i, target + i, table);
    if (i + 4 <= count) {
        uint32_t four;
        std::memcpy(&four, indexes + i, sizeof four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), FourColours(four, table));
        i += 4;
    }
    for (; i < count; ++i)
        target[i] = colours[indexes[i]];
}

}  // namespace

void ExpandAvx2(const IndexRows& rows, const uint32_t* colours)
{
    ExpandEachRow(rows, [colours](const uint8_t* indexes, uint32_t* target, int count) {
        ExpandRowAvx2(indexes, target, count, colours, colours);
    });
}

void ExpandPairsAvx2(const IndexRows& rows, const ColourPairs& pairs)
{
    ExpandEachRow(rows, [&pairs](const uint8_t* indexes, uint32_t* target, int count) {
        ExpandRowAvx2(indexes, target, count, pairs.Pairs(), pairs.Colours());
    });
}

#else

void ExpandAvx2(const IndexRows& rows, const uint32_t* colours)
{
    ExpandPortable(rows, colours);
}

void ExpandPairsAvx2(const IndexRows& rows, const ColourPairs& pairs)
{
    ExpandPairsPortable(rows, pairs);
}

#endif

}  // namespace palette_expansion

void ExpandIndexes(const IndexRows& rows, const uint32_t* colours)
{
    static const auto kernel
        = CpuHasAvx2() ? palette_expansion::ExpandAvx2 : palette_expansion::ExpandPortable;
    kernel(rows, colours);
}

void ExpandIndexes(const IndexRows& rows, const ColourPairs& pairs)
{
    assert(!pairs.Empty());
    static const auto kernel = CpuHasAvx2() ? palette_expansion::ExpandPairsAvx2
                                            : palette_expansion::ExpandPairsPortable;
    kernel(rows, pairs);
}

void ColourPairs::Build(const uint32_t* colours)
{
    std::memcpy(FColours, colours, sizeof FColours);
    FPairs.resize(size_t{1} << 16);
    for (int first = 0; first < 256; ++first)
        for (int second = 0; second < 256; ++second) {
            const uint8_t indexes[2] = {uint8_t(first), uint8_t(second)};
            const uint32_t two[2] = {colours[first], colours[second]};
            uint16_t key;
            std::memcpy(&key, indexes, sizeof key);
            std::memcpy(&FPairs[key], two, sizeof two);
        }
}
