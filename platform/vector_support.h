// vector_support.h - what the byte kernels with a choice of instruction set
// share: whether this build has AVX2 kernels at all, whether the processor
// runs them, and the 64-bit load that reads eight bytes in one go.
// Internal to the platform library and its tests.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PLATFORM_HAVE_AVX2_KERNELS 1
#endif

namespace vector_support {

// Bytes read eight at a time.
constexpr int kGroup = 8;

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether the AVX2 kernels may run here.
inline bool CpuHasAvx2()
{
#ifdef PLATFORM_HAVE_AVX2_KERNELS
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace vector_support
