// deferred_draw.cpp - a bitmap's indexes kept, and expanded when painted.
#include "platform/deferred_draw.h"

#include "kernels/changed_columns.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cassert>
#include <cstddef>
#include <cstring>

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
