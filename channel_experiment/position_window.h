// position_window.h - the values of a run of consecutive stream positions,
// kept as the run moves on.
//
// A sampler asks for overlapping runs (each chunk of samples reads some
// bits and noise before and after it); the window keeps the values it
// already has and makes only the new ones, so every stream is read once,
// in order.
//
//     PositionWindow levels(capacity);
//     levels.Cover(first, end, [&](int64_t from, std::span<double> out) { bits.Fill(from, out); });
//     const double* a = levels.At(first);   // a[0 .. end - first - 1]
//
// Plain C++, no Qt; the buffer is made once.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class PositionWindow {
public:
    explicit PositionWindow(size_t capacity) : FValues(capacity) {}

    // Positions [first, end) in the window (end - first <= capacity); a
    // first before the last one's starts afresh.
    template <typename Fill> void Cover(int64_t first, int64_t end, Fill&& fill)
    {
        assert(end >= first && static_cast<size_t>(end - first) <= FValues.size());
        if (first < FFirst || first >= FEnd) {
            FFirst = FEnd = first;
        } else if (first > FFirst) {
            std::copy(FValues.begin() + (first - FFirst), FValues.begin() + (FEnd - FFirst),
                FValues.begin());
            FFirst = first;
        }
        if (end > FEnd) {
            fill(FEnd,
                std::span<double>(FValues).subspan(
                    static_cast<size_t>(FEnd - FFirst), static_cast<size_t>(end - FEnd)));
            FEnd = end;
        }
    }
    // The value at position (within the last Cover's run) and those after it.
    double* At(int64_t position)
    {
        assert(position >= FFirst && position < FEnd);
        return FValues.data() + (position - FFirst);
    }
    // Forgets the values, so that the next Cover makes them all.
    void Clear() { FFirst = FEnd = 0; }

private:
    std::vector<double> FValues;
    int64_t FFirst = 0, FEnd = 0;
};
