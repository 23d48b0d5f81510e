// palette_expansion.h - how an 8-bit bitmap is shown on a 32-bit picture:
// every palette index becomes its colour, row by row.
//
// A picture that shows the same bitmap frame after frame changes only where
// the bitmap's indexes changed, so ShownIndexes remembers what the picture
// shows and writes only those pixels, and tells which area changed so that
// the screen is repainted only there. What the picture holds is always the
// full expansion of the last bitmap drawn.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

class TBitmap;

// Columns [first, last) of a row; empty when first >= last.
struct ChangedSpan {
    int first = 0;
    int last = 0;
};

// target[i] = colours[indexes[i]] for i < count.
void ExpandIndexes(const uint8_t* indexes, uint32_t* target, int count, const uint32_t* colours);

// For a target row that shows the indexes `shown` through `colours`: writes
// the colours of the indexes that differ from shown, copies indexes into
// shown, and returns the columns from the first to the last that changed.
ChangedSpan ExpandChangedIndexes(
    const uint8_t* indexes, uint8_t* shown, uint32_t* target, int count, const uint32_t* colours);

// The kernels behind the two, one per instruction set; the AVX2 ones only
// where CpuHasAvx2() holds. For tests and benchmarks.
namespace palette_expansion {
bool CpuHasAvx2();
void ExpandPortable(const uint8_t* indexes, uint32_t* target, int count, const uint32_t* colours);
void ExpandAvx2(const uint8_t* indexes, uint32_t* target, int count, const uint32_t* colours);
ChangedSpan ExpandChangedPortable(
    const uint8_t* indexes, uint8_t* shown, uint32_t* target, int count, const uint32_t* colours);
ChangedSpan ExpandChangedAvx2(
    const uint8_t* indexes, uint8_t* shown, uint32_t* target, int count, const uint32_t* colours);
}  // namespace palette_expansion

// The indexes and colours a picture shows of the last bitmap drawn on it.
class ShownIndexes {
public:
    // Shows the bitmap through its palette (black without one) with its
    // top-left corner at (x, y), clipped to the picture. Returns the area of
    // the picture that changed.
    QRect Draw(QImage& picture, int x, int y, const TBitmap& bitmap);

    // The picture was drawn on by other means: the next Draw writes every
    // pixel.
    void Forget() { FArea = QRect(); }

private:
    QRect FArea;  // of the picture, covered by FIndexes; empty: nothing known
    uint32_t FColours[256] = {};
    std::vector<uint8_t> FIndexes;  // FArea's rows, top first
};
