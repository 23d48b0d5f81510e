// correlate_kernels.cpp - the sums over the taps, portable and vector.
#include "channel_experiment/correlate_kernels.h"

#include "kernels/vector_support.h"

namespace {

void CorrelateTail(
    const double* taps, size_t tapCount, const double* in, double* out, size_t from, size_t count)
{
    for (size_t i = from; i < count; ++i) {
        double sum = 0;
        for (size_t u = 0; u < tapCount; ++u)
            sum = sum + taps[u] * in[i + u];
        out[i] = sum;
    }
}

}  // namespace

void CorrelatePortable(
    const double* taps, size_t tapCount, const double* in, double* out, size_t count)
{
    CorrelateTail(taps, tapCount, in, out, 0, count);
}

#ifdef KERNELS_HAVE_AVX2

// Four registers of sums at a time, so that the additions' latency is
// hidden behind the other registers' work.
__attribute__((target("avx2"))) void CorrelateAvx2(
    const double* taps, size_t tapCount, const double* in, double* out, size_t count)
{
    constexpr size_t kLanes = 4, kVectors = 4, kStep = kLanes * kVectors;
    size_t i = 0;
    for (; i + kStep <= count; i += kStep) {
        __m256d sum[kVectors];
        for (size_t v = 0; v < kVectors; ++v)
            sum[v] = _mm256_setzero_pd();
        for (size_t u = 0; u < tapCount; ++u) {
            const __m256d tap = _mm256_broadcast_sd(taps + u);
            for (size_t v = 0; v < kVectors; ++v)
                sum[v] = _mm256_add_pd(
                    sum[v], _mm256_mul_pd(tap, _mm256_loadu_pd(in + i + u + kLanes * v)));
        }
        for (size_t v = 0; v < kVectors; ++v)
            _mm256_storeu_pd(out + i + kLanes * v, sum[v]);
    }
    CorrelateTail(taps, tapCount, in, out, i, count);
}

__attribute__((target("avx512f"))) void CorrelateAvx512(
    const double* taps, size_t tapCount, const double* in, double* out, size_t count)
{
    constexpr size_t kLanes = 8, kVectors = 4, kStep = kLanes * kVectors;
    size_t i = 0;
    for (; i + kStep <= count; i += kStep) {
        __m512d sum[kVectors];
        for (size_t v = 0; v < kVectors; ++v)
            sum[v] = _mm512_setzero_pd();
        for (size_t u = 0; u < tapCount; ++u) {
            const __m512d tap = _mm512_set1_pd(taps[u]);
            for (size_t v = 0; v < kVectors; ++v)
                sum[v] = _mm512_add_pd(
                    sum[v], _mm512_mul_pd(tap, _mm512_loadu_pd(in + i + u + kLanes * v)));
        }
        for (size_t v = 0; v < kVectors; ++v)
            _mm512_storeu_pd(out + i + kLanes * v, sum[v]);
    }
    CorrelateTail(taps, tapCount, in, out, i, count);
}

#else

void CorrelateAvx2(const double* taps, size_t tapCount, const double* in, double* out, size_t count)
{
    CorrelatePortable(taps, tapCount, in, out, count);
}

void CorrelateAvx512(
    const double* taps, size_t tapCount, const double* in, double* out, size_t count)
{
    CorrelatePortable(taps, tapCount, in, out, count);
}

#endif

CorrelateKernelFn CorrelateKernel()
{
    static const CorrelateKernelFn kernel = CpuHasAvx512() ? CorrelateAvx512
        : CpuHasAvx2()                                     ? CorrelateAvx2
                                                           : CorrelatePortable;
    return kernel;
}
