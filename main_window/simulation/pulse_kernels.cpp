// pulse_kernels.cpp - one transition's pulse added to a waveform.
#include "main_window/simulation/pulse_kernels.h"

#include "kernels/vector_support.h"

void AddPulsePortable(float* dst, const float* pulse, int count, float amplitude)
{
    const double a = amplitude;
    for (int i = 0; i < count; ++i)
        dst[i]
            = static_cast<float>(a * static_cast<double>(pulse[i]) + static_cast<double>(dst[i]));
}

#ifdef KERNELS_HAVE_AVX2

// The multiply and the add stay two roundings: intrinsics are never fused.
// A count that is not a multiple of four ends in the portable loop.
__attribute__((target("avx"))) void AddPulseAvx(
    float* dst, const float* pulse, int count, float amplitude)
{
    const __m256d a = _mm256_set1_pd(amplitude);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d response = _mm256_cvtps_pd(_mm_loadu_ps(pulse + i));
        const __m256d before = _mm256_cvtps_pd(_mm_loadu_ps(dst + i));
        _mm_storeu_ps(dst + i, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(a, response), before)));
    }
    AddPulsePortable(dst + i, pulse + i, count - i, amplitude);
}

#else

void AddPulseAvx(float* dst, const float* pulse, int count, float amplitude)
{
    AddPulsePortable(dst, pulse, count, amplitude);
}

#endif
