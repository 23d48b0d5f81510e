// tiny_layer.h - TinyLayer: an 8-bit layer for pixel-exact drawing tests,
// framed by guard bytes so that a stray write anywhere in its block fails
// the test.
//
// Layout. Row y starts at Rows()[y], row 0 at the bottom, each row directly
// above the one below it. A Frame puts `margin` guard pixels left and right
// of every row and `margin` guard rows below and above the layer (so the
// stride is width + 2 * margin), then `guardBytes` more guard bytes before
// and after all that. The default frame has no margin: rows lie back to
// back, stride == width, with 32 guard bytes on either side.
// Contents. Layer pixels start as frame.background, guards as frame.guard.
// Addressing. At(x, y) is pixel (x, y); x and y may step out into the frame.
// The flat index i counts bytes straight through from the start of row 0,
// as FadeBuffer does; with no margin, byte i is pixel (i % width, i / width).
//
// Two ways to check a layer; both compare every byte, guards included:
//   * Each layer keeps the block it is expected to hold, at first equal to
//     its start. Expect() changes only that; Paint() and FillPattern()
//     change the layer and the expectation alike. Mismatches() compares.
//   * Mismatches(want) compares with another layer of the same size and
//     frame, painted through its At() as the picture expected.
// The result is "" when they agree, else one entry per differing byte:
//   "(3, 1) is 7, expected 90; guard (15, -1) is 7, expected 238; "
// Guards are named by the pixel they would be if the layer went on.
// GuardMismatches() compares the guards alone, for a test that checks the
// pixels it cares about and wants to know only that nothing else was hit.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ximage3/raster.h"

namespace raster_test {

inline constexpr uint8_t kBackground = 0x5A;
inline constexpr uint8_t kGuard = 0xEE;
inline constexpr std::size_t kGuardBytes = 32;

struct Frame {
    uint32_t margin = 0;
    std::size_t guardBytes = kGuardBytes;
    uint8_t background = kBackground;
    uint8_t guard = kGuard;
};

class TinyLayer {
public:
    TinyLayer(uint32_t width, uint32_t height, Frame frame = {})
        : FWidth(width), FHeight(height), FMargin(frame.margin), FBackground(frame.background),
          FStride(std::size_t{width} + 2 * std::size_t{frame.margin}),
          FOrigin(frame.guardBytes + frame.margin * FStride + frame.margin),
          FActual(2 * frame.guardBytes + FStride * (std::size_t{height} + 2 * frame.margin),
              frame.guard)
    {
        assert(width > 0 && height > 0);
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = FActual.data() + FOrigin + y * FStride;
            std::fill_n(row, width, frame.background);
            FRows.push_back(row);
        }
        FExpected = FActual;
    }
    // The row table points into the block.
    TinyLayer(const TinyLayer&) = delete;
    TinyLayer& operator=(const TinyLayer&) = delete;

    RowTable Rows() { return FRows.data(); }
    uint8_t* First() { return FRows[0]; }
    uint32_t Width() const { return FWidth; }
    uint32_t Height() const { return FHeight; }
    std::size_t Size() const { return std::size_t{FWidth} * FHeight; }

    uint8_t& At(int x, int y) { return FActual[Index(x, y)]; }
    uint8_t& At(std::size_t i) { return FActual[Index(i)]; }

    void Paint(std::size_t i, uint8_t value) { FActual[Index(i)] = FExpected[Index(i)] = value; }
    void Expect(std::size_t i, uint8_t value) { FExpected[Index(i)] = value; }
    void Expect(uint32_t x, uint32_t y, uint8_t value)
    {
        FExpected[Index(static_cast<int>(x), static_cast<int>(y))] = value;
    }

    // Gives every byte of the block, guards included, a value of its own.
    void FillPattern()
    {
        for (std::size_t i = 0; i < FActual.size(); ++i)
            FActual[i] = FExpected[i] = static_cast<uint8_t>(i * 37 + 11);
    }

    // Layer pixels expected to differ from the background.
    int ExpectedChanges() const
    {
        int changes = 0;
        for (uint32_t y = 0; y < FHeight; ++y)
            changes += static_cast<int>(std::count_if(FExpected.begin() + Index(0, y),
                FExpected.begin() + Index(0, y) + FWidth,
                [this](uint8_t b) { return b != FBackground; }));
        return changes;
    }

    std::string Mismatches() const { return Differences(FActual, FExpected); }

    std::string GuardMismatches() const
    {
        std::vector<uint8_t> pixelsAsExpected = FActual;
        for (uint32_t y = 0; y < FHeight; ++y) {
            const auto row = static_cast<std::ptrdiff_t>(Index(0, static_cast<int>(y)));
            std::copy_n(FExpected.begin() + row, FWidth, pixelsAsExpected.begin() + row);
        }
        return Differences(pixelsAsExpected, FExpected);
    }

    std::string Mismatches(const TinyLayer& want) const
    {
        assert(want.FWidth == FWidth && want.FHeight == FHeight && want.FStride == FStride
            && want.FOrigin == FOrigin && want.FActual.size() == FActual.size());
        return Differences(FActual, want.FActual);
    }

private:
    std::size_t Index(std::size_t i) const
    {
        assert(FOrigin + i < FActual.size());
        return FOrigin + i;
    }

    std::size_t Index(int x, int y) const
    {
        const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(FOrigin)
            + std::ptrdiff_t{y} * static_cast<std::ptrdiff_t>(FStride) + x;
        assert(index >= 0 && static_cast<std::size_t>(index) < FActual.size());
        return static_cast<std::size_t>(index);
    }

    std::string Differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) const
    {
        std::ostringstream out;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (got[i] == want[i])
                continue;
            out << Where(i) << " is " << int{got[i]} << ", expected " << int{want[i]} << "; ";
        }
        return out.str();
    }

    // Names byte i of the block by its pixel, extended out into the frame; a
    // left margin byte counts as x < 0 of its own row.
    std::string Where(std::size_t i) const
    {
        const auto stride = static_cast<std::ptrdiff_t>(FStride);
        const std::ptrdiff_t offset
            = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(FOrigin);
        std::ptrdiff_t y = offset >= 0 ? offset / stride : -((stride - 1 - offset) / stride);
        std::ptrdiff_t x = offset - y * stride;
        if (x >= std::ptrdiff_t{FWidth} + FMargin)
            x -= stride, ++y;
        const bool inside
            = x >= 0 && x < std::ptrdiff_t{FWidth} && y >= 0 && y < std::ptrdiff_t{FHeight};
        std::ostringstream out;
        out << (inside ? "(" : "guard (") << x << ", " << y << ")";
        return out.str();
    }

    uint32_t FWidth, FHeight, FMargin;
    uint8_t FBackground;
    std::size_t FStride, FOrigin;
    std::vector<uint8_t> FActual, FExpected;
    std::vector<uint8_t*> FRows;
};

}  // namespace raster_test
