// palette_expansion.cpp - palette indexes to 32-bit colours.
//
// The expansion is one table load a pixel; what is left to win is around it.
// The indexes are read eight at a time with one 64-bit load, and with AVX2
// the eight colours are gathered into one vector and written with one
// 256-bit store (faster than eight 32-bit stores, and than the processor's
// own gather instruction). Finding what changed compares 32 indexes at a
// time with what the picture shows.
#include "platform/palette_expansion.h"

#include "platform/bitmap.h"
#include "platform/gdi.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PLATFORM_HAVE_AVX2_KERNELS 1
#endif

namespace {

constexpr int kGroup = 8;

uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The first and the last byte, in memory order, that is not zero in a
// nonzero group of eight loaded with Load64.
int FirstByte(uint64_t group)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(group) / 8;
    else
        return std::countl_zero(group) / 8;
}
int LastByte(uint64_t group)
{
    if constexpr (std::endian::native == std::endian::little)
        return 7 - std::countl_zero(group) / 8;
    else
        return 7 - std::countr_zero(group) / 8;
}

// What a bitmap without a palette shows.
const uint32_t* BlackPalette()
{
    static const auto colours = [] {
        std::array<uint32_t, 256> all;
        all.fill(0xFF000000u);
        return all;
    }();
    return colours.data();
}

}  // namespace

namespace palette_expansion {

void ExpandPortable(const uint8_t* indexes, uint32_t* target, int count, const uint32_t* colours)
{
    int i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        const uint64_t group = Load64(indexes + i);
        for (int k = 0; k < kGroup; ++k) {
            const int shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
            target[i + k] = colours[(group >> shift) & 0xFF];
        }
    }
    for (; i < count; ++i)
        target[i] = colours[indexes[i]];
}

ChangedSpan ExpandChangedPortable(
    const uint8_t* indexes, uint8_t* shown, uint32_t* target, int count, const uint32_t* colours)
{
    int first = count, last = 0;
    int i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        const uint64_t differ = Load64(indexes + i) ^ Load64(shown + i);
        if (differ == 0)
            continue;
        std::memcpy(shown + i, indexes + i, kGroup);
        ExpandPortable(indexes + i, target + i, kGroup, colours);
        first = std::min(first, i + FirstByte(differ));
        last = i + LastByte(differ) + 1;
    }
    for (; i < count; ++i) {
        if (indexes[i] == shown[i])
            continue;
        shown[i] = indexes[i];
        target[i] = colours[indexes[i]];
        first = std::min(first, i);
        last = i + 1;
    }
    return first < last ? ChangedSpan{first, last} : ChangedSpan{};
}

#ifdef PLATFORM_HAVE_AVX2_KERNELS

namespace {

__attribute__((target("avx2"))) __m128i FourColours(uint32_t indexes, const uint32_t* colours)
{
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(colours[indexes & 0xFF]));
    v = _mm_insert_epi32(v, static_cast<int>(colours[(indexes >> 8) & 0xFF]), 1);
    v = _mm_insert_epi32(v, static_cast<int>(colours[(indexes >> 16) & 0xFF]), 2);
    return _mm_insert_epi32(v, static_cast<int>(colours[indexes >> 24]), 3);
}

__attribute__((target("avx2"))) void StoreEight(
    const uint8_t* indexes, uint32_t* target, const uint32_t* colours)
{
    const uint64_t group = Load64(indexes);
    const __m256i eight = _mm256_set_m128i(FourColours(static_cast<uint32_t>(group >> 32), colours),
        FourColours(static_cast<uint32_t>(group), colours));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), eight);
}

constexpr int kVector = 32;

}  // namespace

__attribute__((target("avx2"))) void ExpandAvx2(
    const uint8_t* indexes, uint32_t* target, int count, const uint32_t* colours)
{
    int i = 0;
    for (; i + kGroup <= count; i += kGroup)
        StoreEight(indexes + i, target + i, colours);
    if (i + 4 <= count) {
        uint32_t four;
        std::memcpy(&four, indexes + i, sizeof four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), FourColours(four, colours));
        i += 4;
    }
    for (; i < count; ++i)
        target[i] = colours[indexes[i]];
}

// A group of 32 whose indexes all stayed is skipped; one that changed
// anywhere is expanded whole, which is cheaper than a branch per group of
// eight that the edges of the traces keep mispredicting.
__attribute__((target("avx2"))) ChangedSpan ExpandChangedAvx2(
    const uint8_t* indexes, uint8_t* shown, uint32_t* target, int count, const uint32_t* colours)
{
    int first = count, last = 0;
    int i = 0;
    for (; i + kVector <= count; i += kVector) {
        const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indexes + i));
        const __m256i was = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shown + i));
        const auto differ
            = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(now, was)));
        if (differ == 0)
            continue;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(shown + i), now);
        for (int k = 0; k < kVector; k += kGroup)
            StoreEight(indexes + i + k, target + i + k, colours);
        first = std::min(first, i + std::countr_zero(differ));
        last = i + kVector - std::countl_zero(differ);
    }
    const ChangedSpan rest
        = ExpandChangedPortable(indexes + i, shown + i, target + i, count - i, colours);
    if (rest.first < rest.last) {
        first = std::min(first, i + rest.first);
        last = i + rest.last;
    }
    return first < last ? ChangedSpan{first, last} : ChangedSpan{};
}

bool CpuHasAvx2()
{
    return __builtin_cpu_supports("avx2");
}

#else

void ExpandAvx2(const uint8_t* indexes, uint32_t* target, int count, const uint32_t* colours)
{
    ExpandPortable(indexes, target, count, colours);
}

ChangedSpan ExpandChangedAvx2(
    const uint8_t* indexes, uint8_t* shown, uint32_t* target, int count, const uint32_t* colours)
{
    return ExpandChangedPortable(indexes, shown, target, count, colours);
}

bool CpuHasAvx2()
{
    return false;
}

#endif

}  // namespace palette_expansion

void ExpandIndexes(const uint8_t* indexes, uint32_t* target, int count, const uint32_t* colours)
{
    static const auto kernel = palette_expansion::CpuHasAvx2() ? palette_expansion::ExpandAvx2
                                                               : palette_expansion::ExpandPortable;
    kernel(indexes, target, count, colours);
}

ChangedSpan ExpandChangedIndexes(
    const uint8_t* indexes, uint8_t* shown, uint32_t* target, int count, const uint32_t* colours)
{
    static const auto kernel = palette_expansion::CpuHasAvx2()
        ? palette_expansion::ExpandChangedAvx2
        : palette_expansion::ExpandChangedPortable;
    return kernel(indexes, shown, target, count, colours);
}

QRect ShownIndexes::Draw(QImage& picture, int x, int y, const TBitmap& bitmap)
{
    const QRect area = QRect(x, y, bitmap.Width(), bitmap.Height()) & picture.rect();
    if (area.isEmpty())
        return QRect();
    const uint32_t* colours = bitmap.Palette() ? PaletteColours(bitmap.Palette()) : BlackPalette();
    const bool known = area == FArea && std::memcmp(colours, FColours, sizeof FColours) == 0;
    const int width = area.width();
    if (!known) {
        FArea = QRect();  // until the indexes below are all in place
        FIndexes.resize(static_cast<size_t>(width) * static_cast<size_t>(area.height()));
        std::memcpy(FColours, colours, sizeof FColours);
    }

    uint8_t* const bits = picture.bits();
    const qsizetype pitch = picture.bytesPerLine();
    QRect changed;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const uint8_t* source = bitmap.ScanLine(row - y) + (area.left() - x);
        auto* target = reinterpret_cast<uint32_t*>(bits + row * pitch) + area.left();
        uint8_t* shown = FIndexes.data() + static_cast<size_t>(row - area.top()) * width;
        if (known) {
            const ChangedSpan span = ExpandChangedIndexes(source, shown, target, width, colours);
            if (span.first < span.last)
                changed |= QRect(area.left() + span.first, row, span.last - span.first, 1);
        } else {
            ExpandIndexes(source, target, width, colours);
            std::memcpy(shown, source, static_cast<size_t>(width));
        }
    }
    if (known)
        return changed;
    FArea = area;
    return area;
}
