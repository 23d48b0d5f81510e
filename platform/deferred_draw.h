// deferred_draw.h - a picture that shows an 8-bit bitmap frame after frame
// without holding its colours between paints.
//
// DeferredDraw keeps the last bitmap drawn as indexes and expands them
// straight into the window's backing store when the control paints, and
// into the picture itself only when the picture is read or drawn on
// otherwise. Each Draw also tells which rows changed, so that only those
// are repainted.
#pragma once

#include "kernels/palette_expansion.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <vector>

class QPainter;
class TBitmap;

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
