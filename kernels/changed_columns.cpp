#include "kernels/changed_columns.h"

#include "kernels/vector_support.h"

#include <cstddef>
#include <cstring>

namespace changed_columns {

using vector_support::kGroup;
using vector_support::Load64;

ColumnSpan CopyPortable(const uint8_t* now, uint8_t* was, int count)
{
    if (std::memcmp(now, was, static_cast<size_t>(count)) == 0)
        return {};
    int first = 0, last = count;
    while (first + kGroup <= count && Load64(now + first) == Load64(was + first))
        first += kGroup;
    while (now[first] == was[first])
        ++first;
    while (last - kGroup >= first && Load64(now + last - kGroup) == Load64(was + last - kGroup))
        last -= kGroup;
    while (now[last - 1] == was[last - 1])
        --last;
    std::memcpy(was + first, now + first, static_cast<size_t>(last - first));
    return {first, last};
}

#ifdef KERNELS_HAVE_AVX2

namespace {

constexpr int kVector = 32;

// The bytes of now and was that differ, one bit each.
__attribute__((target("avx2"))) uint32_t Differ(const uint8_t* now, const uint8_t* was)
{
    const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(was));
    return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(n, w)));
}

}  // namespace

// The row is read from both ends towards the first and the last change, and
// only what lies between is copied: each byte is touched once. (Keeping the
// ends while copying every vector costs some 25 instructions a vector, five
// times the copy.) The vectors at the ends may overlap their neighbours when
// count is not a multiple of 32.
__attribute__((target("avx2"))) ColumnSpan CopyAvx2(const uint8_t* now, uint8_t* was, int count)
{
    if (count < kVector)
        return CopyPortable(now, was, count);
    int at = 0;
    uint32_t differ = 0;
    for (; at + kVector <= count; at += kVector)
        if ((differ = Differ(now + at, was + at)) != 0)
            break;
    if (differ == 0) {
        at = count - kVector;
        if ((differ = Differ(now + at, was + at)) == 0)
            return {};
    }
    const int first = at + __builtin_ctz(differ);
    int last = at + kVector - __builtin_clz(differ);
    for (int from = count - kVector; from > at; from -= kVector)
        if (const uint32_t end = Differ(now + from, was + from); end != 0) {
            last = from + kVector - __builtin_clz(end);
            break;
        }
    std::memcpy(was + first, now + first, static_cast<size_t>(last - first));
    return {first, last};
}

#else

ColumnSpan CopyAvx2(const uint8_t* now, uint8_t* was, int count)
{
    return CopyPortable(now, was, count);
}

#endif

}  // namespace changed_columns

ColumnSpan CopyChangedColumns(const uint8_t* now, uint8_t* was, int count)
{
    static const auto kernel
        = CpuHasAvx2() ? changed_columns::CopyAvx2 : changed_columns::CopyPortable;
    return kernel(now, was, count);
}
