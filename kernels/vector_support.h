// vector_support.h - the one place that says which vector kernels this build
// has and whether the processor runs them, and the 64-bit load that the byte
// kernels read eight bytes with.
//
// Every kernel with a choice of instruction set (palette expansion, changed
// columns, the fade, the channel model's pulse loop, the error-rate
// experiment's random words and Gaussian deviates) is compiled in a
// portable and, on x86, a vector form, and picks one once per process by
// these checks; the Viterbi detector's add-compare-select has an AVX-512
// form besides. Plain C++ without Qt.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KERNELS_HAVE_AVX2 1
#define KERNELS_HAVE_AVX512 1
#endif

// Whether the AVX and the AVX2 kernels may run here.
inline bool CpuHasAvx()
{
#ifdef KERNELS_HAVE_AVX2
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

inline bool CpuHasAvx2()
{
#ifdef KERNELS_HAVE_AVX2
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// Whether the AVX-512 kernels may run here: the foundation with the byte and
// word, doubleword and quadword instructions and the 128- and 256-bit forms
// (as Intel's server parts since Skylake and AMD's since Zen 4 have them),
// the set every AVX-512 kernel of ours is compiled for. The compiler's check
// includes the operating system's consent to save the 512-bit registers.
inline bool CpuHasAvx512()
{
#ifdef KERNELS_HAVE_AVX512
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

namespace vector_support {

// Bytes read eight at a time.
constexpr int kGroup = 8;

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace vector_support
