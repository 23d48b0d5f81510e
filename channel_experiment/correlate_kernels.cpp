// correlate_kernels.cpp - the sums over the taps, portable and vector.
#include "channel_experiment/correlate_kernels.h"

#include "kernels/vector_support.h"

#include <cassert>

namespace {

// Where the sum of output i goes: out[i] as it is, or samples[i] with the
// addend.
struct ToSums {
    double* out;
    void Store(size_t i, double sum) const { out[i] = sum; }
};

// Adds the addend in double before narrowing, so a sample is rounded to float once.
struct ToSamples {
    const double* addend;
    float* samples;
    void Store(size_t i, double sum) const { samples[i] = static_cast<float>(addend[i] + sum); }
};

// Computes outputs from to count - 1, which lets the vector versions hand over their remainder.
// The input must hold count + tapCount - 1 values. Taps {1, 2} over {3, 4, 5} give 1*3 + 2*4 = 11
// and 1*4 + 2*5 = 14.
template <typename Sink>
void PortableFrom(
    const double* taps, size_t tapCount, const double* in, Sink sink, size_t from, size_t count)
{
    for (size_t i = from; i < count; ++i) {
        double sum = 0;
        // Adds from zero in tap order. The vector loops keep this order for each output, because
        // floating-point sums depend on it.
        for (size_t u = 0; u < tapCount; ++u)
            sum = sum + taps[u] * in[i + u];
        sink.Store(i, sum);
    }
}

void SumPortable(const double* taps, size_t tapCount, const double* in, double* out, size_t count)
{
    PortableFrom(taps, tapCount, in, ToSums{out}, 0, count);
}

void SamplesPortable(const double* taps, size_t tapCount, const double* in, const double* addend,
    float* samples, size_t count)
{
    PortableFrom(taps, tapCount, in, ToSamples{addend, samples}, 0, count);
}

constexpr CorrelateKernels kPortable = {SumPortable, SamplesPortable};

#ifdef KERNELS_HAVE_AVX2

// Four registers of sums at a time, so that the additions' latency is
// hidden behind the other registers' work; the rest of the outputs by the
// portable loop.
constexpr size_t kVectors = 4;

// Unaligned stores, so the caller's buffer needs no special alignment.
__attribute__((target("avx2"))) inline void StoreAvx2(const ToSums& sink, size_t i, __m256d sum)
{
    _mm256_storeu_pd(sink.out + i, sum);
}

__attribute__((target("avx2"))) inline void StoreAvx2(const ToSamples& sink, size_t i, __m256d sum)
{
    const __m256d total = _mm256_add_pd(_mm256_loadu_pd(sink.addend + i), sum);
    // Four doubles narrow to four floats, which fill only a 128-bit register.
    _mm_storeu_ps(sink.samples + i, _mm256_cvtpd_ps(total));
}

// Takes 16 outputs a pass, each lane summing one output over all taps, so no sum is ever split
// across lanes. For count = 100, six passes make 96 outputs and the portable loop the last 4.
template <typename Sink>
__attribute__((target("avx2"))) void CorrelateAvx2(
    const double* taps, size_t tapCount, const double* in, Sink sink, size_t count)
{
    constexpr size_t kLanes = 4, kStep = kLanes * kVectors;
    size_t i = 0;
    for (; i + kStep <= count; i += kStep) {
        __m256d sum[kVectors];
        for (size_t v = 0; v < kVectors; ++v)
            sum[v] = _mm256_setzero_pd();
        // The taps are the outer loop so that one broadcast tap serves all four registers, and the
        // sums reach memory only once complete.
        for (size_t u = 0; u < tapCount; ++u) {
            const __m256d tap = _mm256_broadcast_sd(taps + u);
            // At i = 16, u = 2, v = 3 the load takes in[30] to in[33], the inputs of outputs 28 to
            // 31 for that tap.
            for (size_t v = 0; v < kVectors; ++v)
                sum[v] = _mm256_add_pd(
                    sum[v], _mm256_mul_pd(tap, _mm256_loadu_pd(in + i + u + kLanes * v)));
        }
        for (size_t v = 0; v < kVectors; ++v)
            StoreAvx2(sink, i + kLanes * v, sum[v]);
    }
    // The sink is indexed by output number, so the remainder carries on at i without shifting any
    // pointer; a count below 16 is done entirely here.
    PortableFrom(taps, tapCount, in, sink, i, count);
}

__attribute__((target("avx512f"))) inline void StoreAvx512(
    const ToSums& sink, size_t i, __m512d sum)
{
    _mm512_storeu_pd(sink.out + i, sum);
}

__attribute__((target("avx512f"))) inline void StoreAvx512(
    const ToSamples& sink, size_t i, __m512d sum)
{
    const __m512d total = _mm512_add_pd(_mm512_loadu_pd(sink.addend + i), sum);
    // The masked conversion: the plain one trips a false maybe-uninitialized
    // warning in g++ 12.
    _mm256_storeu_ps(sink.samples + i, _mm512_maskz_cvtpd_ps(0xFF, total));
}

// The same scheme with eight lanes, 32 outputs a pass. For count = 40 one pass makes 32 and the
// portable loop the other 8, although they would fill one register.
template <typename Sink>
__attribute__((target("avx512f"))) void CorrelateAvx512(
    const double* taps, size_t tapCount, const double* in, Sink sink, size_t count)
{
    constexpr size_t kLanes = 8, kStep = kLanes * kVectors;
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
            StoreAvx512(sink, i + kLanes * v, sum[v]);
    }
    PortableFrom(taps, tapCount, in, sink, i, count);
}

// This and the three wrappers below fix the sink type, giving the template the plain signature the
// kernel table holds.
void SumAvx2(const double* taps, size_t tapCount, const double* in, double* out, size_t count)
{
    CorrelateAvx2(taps, tapCount, in, ToSums{out}, count);
}

void SamplesAvx2(const double* taps, size_t tapCount, const double* in, const double* addend,
    float* samples, size_t count)
{
    CorrelateAvx2(taps, tapCount, in, ToSamples{addend, samples}, count);
}

void SumAvx512(const double* taps, size_t tapCount, const double* in, double* out, size_t count)
{
    CorrelateAvx512(taps, tapCount, in, ToSums{out}, count);
}

void SamplesAvx512(const double* taps, size_t tapCount, const double* in, const double* addend,
    float* samples, size_t count)
{
    CorrelateAvx512(taps, tapCount, in, ToSamples{addend, samples}, count);
}

constexpr CorrelateKernels kAvx2 = {SumAvx2, SamplesAvx2};
constexpr CorrelateKernels kAvx512 = {SumAvx512, SamplesAvx512};

#else

// Without the vector code both names still exist and hold the portable kernels, so the selection
// below compiles unchanged.
constexpr CorrelateKernels kAvx2 = kPortable;
constexpr CorrelateKernels kAvx512 = kPortable;

#endif

}  // namespace

bool CorrelatePathRunsHere(CorrelatePath path)
{
    switch (path) {
    case CorrelatePath::kPortable:
        return true;
    case CorrelatePath::kAvx2:
        return CpuHasAvx2();
    case CorrelatePath::kAvx512:
        return CpuHasAvx512();
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}

// Tries the widest path first. The static is initialised once, even when several threads make
// samplers together, so later calls only read it.
CorrelatePath FastestCorrelatePath()
{
    static const CorrelatePath fastest = CpuHasAvx512() ? CorrelatePath::kAvx512
        : CpuHasAvx2()                                  ? CorrelatePath::kAvx2
                                                        : CorrelatePath::kPortable;
    return fastest;
}

// Returns a reference to a constant that lasts as long as the program, so a sampler can keep it.
// The path must be one this processor runs; the assert checks that only in builds that keep
// asserts.
const CorrelateKernels& CorrelateKernelsOf(CorrelatePath path)
{
    assert(CorrelatePathRunsHere(path));
    switch (path) {
    case CorrelatePath::kAvx2:
        return kAvx2;
    case CorrelatePath::kAvx512:
        return kAvx512;
    case CorrelatePath::kPortable:
        // Leaves the switch for the portable return, which also ends the function for values
        // outside the enumeration.
        break;
    }
    return kPortable;
}
