// palette_expansion.h - how an 8-bit bitmap is shown on a 32-bit picture:
// every palette index becomes its colour, row by row.
//
// A picture that shows a bitmap frame after frame (the image control) need
// not hold the colours between its paints: DeferredDraw keeps the last
// bitmap drawn as indexes and expands them straight into the window's
// backing store when the control paints, and into the picture itself only
// when the picture is read or drawn on otherwise. Each Draw also tells
// which rows changed, so that only those are repainted.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstddef>
#include <cstdint>
#include <vector>

class QPainter;
class TBitmap;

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
// in memory order. 65,536 entries, 512 KiB; about 10 us to build. An eye
// diagram frame touches some 13 KiB of it (35 indexes in use), so its loads
// stay in the first-level cache and the expansion takes 0.6 of the time of
// one colour a load; with random indexes all over the table it takes 1.4.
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
// where CpuHasAvx2() holds. For tests and benchmarks.
namespace palette_expansion {
bool CpuHasAvx2();
void ExpandPortable(const IndexRows& rows, const uint32_t* colours);
void ExpandAvx2(const IndexRows& rows, const uint32_t* colours);
void ExpandPairsPortable(const IndexRows& rows, const ColourPairs& pairs);
void ExpandPairsAvx2(const IndexRows& rows, const ColourPairs& pairs);
}  // namespace palette_expansion

// The last 8-bit bitmap drawn on a picture, as indexes and colours.
class DeferredDraw {
public:
    // Takes the bitmap's indexes and palette (black without one) for the
    // part of the picture it covers with its top-left corner at (x, y); the
    // picture's pixels there are left for Realize or Paint. Returns the area
    // that changed: the rows, and in them the columns, whose indexes differ
    // from those drawn before, when the same area is drawn through the same
    // colours again; else the whole area.
    QRect Draw(QImage& picture, int x, int y, const TBitmap& bitmap);

    // Expands what Draw left into the picture itself.
    void Realize(QImage& picture);

    // The picture was drawn on by other means (after Realize).
    void Forget() { FKnown = false; }

    // Paints the region of the picture (its coordinates are those of the
    // painter's widget) through painter, expanding what Draw left straight
    // into the painter's 32-bit image. Returns false, painting nothing, when
    // nothing is left or the painter's device is not such an image; the
    // caller then realizes the picture and draws it.
    bool Paint(QPainter& painter, const QRegion& region, const QImage& picture) const;

private:
    static constexpr int64_t kPairsPayOff = 65536;

    void CountExpansion(const QRect& area);
    bool FewIndexesInUse() const;
    void Expand(const IndexRows& rows) const;

    QRect FArea;  // of the picture, that FIndexes covers
    uint32_t FColours[256] = {};
    ColourPairs FPairs;
    bool FPairsCurrent = false;   // FPairs holds FColours
    int64_t FExpandedPixels = 0;  // through FColours, while FPairs does not hold them
    int64_t FNextPairsCheck = kPairsPayOff;
    std::vector<uint8_t> FIndexes;  // FArea's rows, top first
    bool FKnown = false;            // FIndexes and FColours are what FArea shows
    bool FPending = false;          // ... but the picture's pixels there lag behind
};
