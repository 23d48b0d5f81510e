// changed_columns.h - bring a kept copy of a row up to date and say which
// of its columns changed.
//
// A picture that keeps the indexes it shows copies each new row over the
// kept one and repaints only the columns that differed. Comparing and
// copying in one pass, 32 bytes a step, is cheaper than memcmp, a scan for
// the ends and memcpy one after another.
#pragma once

#include <cstdint>

// Columns [first, last) of a row; empty when first == last.
struct ColumnSpan {
    int first = 0;
    int last = 0;
    bool Empty() const { return first == last; }
};

// Copies now[0, count) over was[0, count) and returns the span from the
// first to the last column where they differed.
ColumnSpan CopyChangedColumns(const uint8_t* now, uint8_t* was, int count);

// The kernels behind it; the AVX2 one only where the processor has AVX2.
// For tests and benchmarks.
namespace changed_columns {
ColumnSpan CopyPortable(const uint8_t* now, uint8_t* was, int count);
ColumnSpan CopyAvx2(const uint8_t* now, uint8_t* was, int count);
}  // namespace changed_columns
