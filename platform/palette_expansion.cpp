// palette_expansion.cpp - palette indexes to 32-bit colours.
//
// The expansion is one table load a pixel, or one for two pixels through a
// pair table; what is left to win is around the loads. The indexes are read
// eight at a time with one 64-bit load, and with AVX2 the eight colours are
// gathered into one vector and written with one 256-bit store (faster than
// eight 32-bit stores, and than the processor's own gather instruction).
#include "platform/palette_expansion.h"

#include "platform/bitmap.h"
#include "platform/changed_columns.h"
#include "platform/gdi.h"
#include "platform/vector_support.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cassert>
#include <cstddef>
#include <cstring>

using vector_support::kGroup;
using vector_support::Load64;

namespace {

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

#ifdef PLATFORM_HAVE_AVX2_KERNELS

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

bool CpuHasAvx2()
{
    return vector_support::CpuHasAvx2();
}

}  // namespace palette_expansion

void ExpandIndexes(const IndexRows& rows, const uint32_t* colours)
{
    static const auto kernel = palette_expansion::CpuHasAvx2() ? palette_expansion::ExpandAvx2
                                                               : palette_expansion::ExpandPortable;
    kernel(rows, colours);
}

void ExpandIndexes(const IndexRows& rows, const ColourPairs& pairs)
{
    assert(!pairs.Empty());
    static const auto kernel = palette_expansion::CpuHasAvx2()
        ? palette_expansion::ExpandPairsAvx2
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

namespace {

bool HoldsOpaqueColours(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

QRect DeferredDraw::Draw(QImage& picture, int x, int y, const TBitmap& bitmap)
{
    const QRect area = QRect(x, y, bitmap.Width(), bitmap.Height()) & picture.rect();
    if (area.isEmpty())
        return QRect();
    const uint32_t* colours = bitmap.Palette() ? PaletteColours(bitmap.Palette()) : BlackPalette();
    const int width = area.width();
    const auto source = [&](int row) { return bitmap.ScanLine(row - y) + (area.left() - x); };
    const auto shown = [&](int row) {
        return FIndexes.data() + static_cast<size_t>(row - area.top()) * static_cast<size_t>(width);
    };

    const bool sameColours = std::memcmp(colours, FColours, sizeof FColours) == 0;
    if (FKnown && area == FArea && sameColours) {
        int top = -1, bottom = -1, left = width, right = 0;
        for (int row = area.top(); row <= area.bottom(); ++row) {
            const ColumnSpan span = CopyChangedColumns(source(row), shown(row), width);
            if (span.Empty())
                continue;
            if (top < 0)
                top = row;
            bottom = row;
            left = std::min(left, span.first);
            right = std::max(right, span.last);
        }
        if (top < 0)
            return QRect();
        const QRect changed(area.left() + left, top, right - left, bottom - top + 1);
        CountExpansion(changed);
        FPending = true;
        return changed;
    }

    // What is left of the bitmap drawn before may lie outside this one.
    Realize(picture);
    FKnown = false;
    FIndexes.resize(static_cast<size_t>(width) * static_cast<size_t>(area.height()));
    FArea = area;
    if (!sameColours) {
        std::memcpy(FColours, colours, sizeof FColours);
        FPairsCurrent = false;
        FExpandedPixels = 0;
        FNextPairsCheck = kPairsPayOff;
    }
    for (int row = area.top(); row <= area.bottom(); ++row)
        std::memcpy(shown(row), source(row), static_cast<size_t>(width));
    CountExpansion(area);
    FKnown = FPending = true;
    return area;
}

// The pair table costs about what it saves on 65,536 pixels, so it is
// built only for colours that have shown that many; a bitmap drawn once
// does not pay for it. It pays only while the pairs in use stay in the
// first-level cache: with more than 64 indexes in use (4,096 pairs, 32 KiB)
// the loads spread over the whole table and it is some 40 % slower than one
// colour a load (random indexes, measured). The indexes are sampled each
// time the count doubles, so a picture of many indexes costs next to nothing.
void DeferredDraw::CountExpansion(const QRect& area)
{
    if (FPairsCurrent)
        return;
    FExpandedPixels += int64_t{area.width()} * area.height();
    if (FExpandedPixels < FNextPairsCheck)
        return;
    FNextPairsCheck *= 2;
    if (FewIndexesInUse()) {
        FPairs.Build(FColours);
        FPairsCurrent = true;
    }
}

bool DeferredDraw::FewIndexesInUse() const
{
    constexpr size_t kSamples = 4096, kFewIndexes = 64;
    std::bitset<256> seen;
    const size_t step = std::max<size_t>(1, FIndexes.size() / kSamples);
    for (size_t i = 0; i < FIndexes.size(); i += step)
        seen.set(FIndexes[i]);
    return seen.count() <= kFewIndexes;
}

void DeferredDraw::Expand(const IndexRows& rows) const
{
    if (FPairsCurrent)
        ExpandIndexes(rows, FPairs);
    else
        ExpandIndexes(rows, FColours);
}

void DeferredDraw::Realize(QImage& picture)
{
    if (!FPending)
        return;
    const qsizetype pitch = picture.bytesPerLine();
    Expand({FIndexes.data(), FArea.width(),
        reinterpret_cast<uint32_t*>(picture.bits() + FArea.top() * pitch) + FArea.left(), pitch,
        FArea.width(), FArea.height()});
    FPending = false;
}

// The painter paints into the window's backing store, or the image a widget
// is rendered into, through the raster engine: its device is then that
// image, its transformation moves the widget's coordinates to the image's,
// and its system clip is the part of the image this paint may change.
bool DeferredDraw::Paint(QPainter& painter, const QRegion& region, const QImage& picture) const
{
    if (!FPending)
        return false;
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto& target = *static_cast<QImage*>(device);
    const QTransform transform = painter.deviceTransform();
    const QPoint offset(qRound(transform.dx()), qRound(transform.dy()));
    if (!HoldsOpaqueColours(target.format()) || target.devicePixelRatio() != 1.0
        || transform.type() > QTransform::TxTranslate
        || QPointF(offset) != transform.map(QPointF()))
        return false;

    uint8_t* const targetBits = target.bits();
    const qsizetype targetPitch = target.bytesPerLine();
    const uchar* const pictureBits = picture.constBits();
    const qsizetype picturePitch = picture.bytesPerLine();
    // Row of the target, in picture coordinates.
    const auto targetRow = [&](int row) {
        return reinterpret_cast<uint32_t*>(targetBits + (row + offset.y()) * targetPitch)
            + offset.x();
    };
    // Columns [left, right) of one row.
    const auto copy = [&](int row, int left, int right) {
        if (left < right)
            std::memcpy(targetRow(row) + left,
                reinterpret_cast<const uint32_t*>(pictureBits + row * picturePitch) + left,
                static_cast<size_t>(right - left) * sizeof(uint32_t));
    };
    // Of a part of the picture, the rows and columns FArea covers are
    // expanded, the rest copied from the picture.
    const auto paint = [&](const QRect& part) {
        const QRect expanded = part & FArea;
        for (int row = part.top(); row <= part.bottom(); ++row) {
            if (row < expanded.top() || row > expanded.bottom()) {
                copy(row, part.left(), part.right() + 1);
            } else {
                copy(row, part.left(), expanded.left());
                copy(row, expanded.right() + 1, part.right() + 1);
            }
        }
        if (!expanded.isEmpty())
            Expand({FIndexes.data()
                    + static_cast<size_t>(expanded.top() - FArea.top())
                        * static_cast<size_t>(FArea.width())
                    + static_cast<size_t>(expanded.left() - FArea.left()),
                FArea.width(), targetRow(expanded.top()) + expanded.left(), targetPitch,
                expanded.width(), expanded.height()});
    };

    const QRect reachable = picture.rect() & target.rect().translated(-offset);
    const QRegion clip = engine->systemClip();
    for (const QRect& asked : region) {
        const QRect part = asked & reachable;
        if (clip.isEmpty())
            paint(part);
        else
            for (const QRect& allowed : clip)
                paint(part & allowed.translated(-offset));
    }
    return true;
}
