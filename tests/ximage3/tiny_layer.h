#pragma once
// TinyLayer: a small 8-bit layer for pixel-exact raster tests, framed by
// guard bytes so that a stray write anywhere in its block fails the test.
//
// Layout. Row y starts at rows()[y], row 0 at the bottom, each row directly
// above the one below it. A Frame puts `margin` guard pixels left and right
// of every row and `margin` guard rows below and above the layer (so the
// stride is width + 2 * margin), then `guard_bytes` more guard bytes before
// and after all that. The default frame has no margin: rows lie back to
// back, stride == width, with 32 guard bytes on either side.
// Contents. Layer pixels start as frame.background, guards as frame.guard.
// Addressing. at(x, y) is pixel (x, y); x and y may step out into the frame.
// The flat index i counts bytes straight through from the start of row 0,
// as FadeBuffer does; with no margin, byte i is pixel (i % width, i / width).
//
// Two ways to check a layer; both compare every byte, guards included:
//   * Each layer keeps the block it is expected to hold, at first equal to
//     its start. Expect() changes only that; Paint() and FillPattern()
//     change the layer and the expectation alike. Mismatches() compares.
//   * Mismatches(want) compares with another layer of the same size and
//     frame, painted through its at() as the picture expected.
// The result is "" when they agree, else one entry per differing byte:
//   "(3, 1) is 7, expected 90; guard (15, -1) is 7, expected 238; "
// Guards are named by the pixel they would be if the layer went on.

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
    std::size_t guard_bytes = kGuardBytes;
    uint8_t background = kBackground;
    uint8_t guard = kGuard;
};

class TinyLayer {
public:
    TinyLayer(uint32_t width, uint32_t height, Frame frame = {})
        : width_(width), height_(height), margin_(frame.margin), background_(frame.background),
          stride_(std::size_t{width} + 2 * std::size_t{frame.margin}),
          origin_(frame.guard_bytes + frame.margin * stride_ + frame.margin),
          actual_(2 * frame.guard_bytes + stride_ * (std::size_t{height} + 2 * frame.margin),
              frame.guard)
    {
        assert(width > 0 && height > 0);
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = actual_.data() + origin_ + y * stride_;
            std::fill_n(row, width, frame.background);
            rows_.push_back(row);
        }
        expected_ = actual_;
    }
    // The row table points into the block.
    TinyLayer(const TinyLayer&) = delete;
    TinyLayer& operator=(const TinyLayer&) = delete;

    RowTable rows() { return rows_.data(); }
    uint8_t* first() { return rows_[0]; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    std::size_t size() const { return std::size_t{width_} * height_; }

    uint8_t& at(int x, int y) { return actual_[Index(x, y)]; }
    uint8_t& at(std::size_t i) { return actual_[Index(i)]; }

    void Paint(std::size_t i, uint8_t value) { actual_[Index(i)] = expected_[Index(i)] = value; }
    void Expect(std::size_t i, uint8_t value) { expected_[Index(i)] = value; }
    void Expect(uint32_t x, uint32_t y, uint8_t value)
    {
        expected_[Index(static_cast<int>(x), static_cast<int>(y))] = value;
    }

    // Gives every byte of the block, guards included, a value of its own.
    void FillPattern()
    {
        for (std::size_t i = 0; i < actual_.size(); ++i)
            actual_[i] = expected_[i] = static_cast<uint8_t>(i * 37 + 11);
    }

    // Layer pixels expected to differ from the background.
    int ExpectedChanges() const
    {
        int changes = 0;
        for (uint32_t y = 0; y < height_; ++y)
            changes += static_cast<int>(std::count_if(expected_.begin() + Index(0, y),
                expected_.begin() + Index(0, y) + width_,
                [this](uint8_t b) { return b != background_; }));
        return changes;
    }

    std::string Mismatches() const { return Differences(actual_, expected_); }

    std::string Mismatches(const TinyLayer& want) const
    {
        assert(want.width_ == width_ && want.height_ == height_ && want.stride_ == stride_
            && want.origin_ == origin_ && want.actual_.size() == actual_.size());
        return Differences(actual_, want.actual_);
    }

private:
    std::size_t Index(std::size_t i) const
    {
        assert(origin_ + i < actual_.size());
        return origin_ + i;
    }

    std::size_t Index(int x, int y) const
    {
        const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(origin_)
            + std::ptrdiff_t{y} * static_cast<std::ptrdiff_t>(stride_) + x;
        assert(index >= 0 && static_cast<std::size_t>(index) < actual_.size());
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
        const auto stride = static_cast<std::ptrdiff_t>(stride_);
        const std::ptrdiff_t offset
            = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(origin_);
        std::ptrdiff_t y = offset >= 0 ? offset / stride : -((stride - 1 - offset) / stride);
        std::ptrdiff_t x = offset - y * stride;
        if (x >= std::ptrdiff_t{width_} + margin_)
            x -= stride, ++y;
        const bool inside
            = x >= 0 && x < std::ptrdiff_t{width_} && y >= 0 && y < std::ptrdiff_t{height_};
        std::ostringstream out;
        out << (inside ? "(" : "guard (") << x << ", " << y << ")";
        return out.str();
    }

    uint32_t width_, height_, margin_;
    uint8_t background_;
    std::size_t stride_, origin_;
    std::vector<uint8_t> actual_, expected_;
    std::vector<uint8_t*> rows_;
};

}  // namespace raster_test
