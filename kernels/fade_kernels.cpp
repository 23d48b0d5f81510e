// fade_kernels.cpp - one fade step over a run of bytes.
#include "kernels/fade_kernels.h"

#include "kernels/vector_support.h"

#include <algorithm>
#include <cstdint>

namespace {

uint8_t FadedByte(uint8_t b)
{
    return (b & 0x1F) ? static_cast<uint8_t>(b - 1) : 0;
}

}  // namespace

void FadeBytesPortable(uint8_t* first, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        first[i] = FadedByte(first[i]);
}

#ifdef KERNELS_HAVE_AVX2

namespace {

// b - 1 takes the sign of b & 31: kept where the intensity is not 0,
// zeroed where it is (b & 31 is never negative).
__attribute__((target("avx2"))) __m256i FadedVector(__m256i b)
{
    const __m256i intensity = _mm256_and_si256(b, _mm256_set1_epi8(0x1F));
    return _mm256_sign_epi8(_mm256_sub_epi8(b, _mm256_set1_epi8(1)), intensity);
}

__attribute__((target("avx2"))) void FadeVectorAt(uint8_t* p)
{
    auto* v = reinterpret_cast<__m256i*>(p);
    _mm256_store_si256(v, FadedVector(_mm256_load_si256(v)));
}

constexpr std::size_t kVector = 32;

}  // namespace

// The vectors are aligned: a vector that straddles two cache lines costs
// twice, and a layer's pixels need not start on a vector boundary. The bytes
// before the first boundary and after the last whole vector go one at a time
// (a vector overlapping bytes already faded would fade them twice). Four
// vectors a step keep four loads in flight.
__attribute__((target("avx2"))) void FadeBytesAvx2(uint8_t* first, std::size_t count)
{
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(first) % kVector;
    const std::size_t head = std::min(count, misalignment == 0 ? 0 : kVector - misalignment);
    FadeBytesPortable(first, head);
    uint8_t* p = first + head;
    std::size_t left = count - head;
    for (; left >= 4 * kVector; left -= 4 * kVector, p += 4 * kVector) {
        FadeVectorAt(p);
        FadeVectorAt(p + kVector);
        FadeVectorAt(p + 2 * kVector);
        FadeVectorAt(p + 3 * kVector);
    }
    for (; left >= kVector; left -= kVector, p += kVector)
        FadeVectorAt(p);
    FadeBytesPortable(p, left);
}

#else

void FadeBytesAvx2(uint8_t* first, std::size_t count)
{
    FadeBytesPortable(first, count);
}

#endif
