/*
 * Adds PulseResponse, scaled by amplitude, to kPulseLength samples at dst, one at a time or four
 * at a time with AVX, rounding each sum to float once.
 */
#include "main_window/pulse_kernels.h"

#include "main_window/channel_model.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CHANNEL_HAVE_AVX_KERNELS 1
#endif

void AddPulsePortable(float* dst, float amplitude)
{
    const double a = amplitude;
    for (int i = 0; i < kPulseLength; ++i)
        dst[i] = static_cast<float>(
            a * static_cast<double>(PulseResponse[i]) + static_cast<double>(dst[i]));
}

#ifdef CHANNEL_HAVE_AVX_KERNELS

// The AVX loop has no scalar tail: with 202 samples its last step would read
// PulseResponse[200..203], past the end.
static_assert(kPulseLength % 4 == 0);

// The multiply and the add stay two roundings: intrinsics are never fused.
__attribute__((target("avx"))) void AddPulseAvx(float* dst, float amplitude)
{
    const __m256d a = _mm256_set1_pd(amplitude);
    for (int i = 0; i < kPulseLength; i += 4) {
        const __m256d response = _mm256_cvtps_pd(_mm_loadu_ps(PulseResponse + i));
        const __m256d before = _mm256_cvtps_pd(_mm_loadu_ps(dst + i));
        _mm_storeu_ps(dst + i, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(a, response), before)));
    }
}

// Check this before calling AddPulseAvx: without AVX its instructions fault.
bool CpuHasAvx()
{
    return __builtin_cpu_supports("avx");
}

#else

void AddPulseAvx(float* dst, float amplitude)
{
    AddPulsePortable(dst, amplitude);
}

bool CpuHasAvx()
{
    return false;
}

#endif
