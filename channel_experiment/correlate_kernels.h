// correlate_kernels.h - the channel's sums over its taps, one kernel per
// instruction set:
//
//   Sum      out[i]     = s_i
//   Samples  samples[i] = (float)(addend[i] + s_i)
//   s_i      = sum over u = 0 .. taps - 1, in that order, from 0, of
//              taps[u] * in[i + u]                        i = 0 .. count - 1
//
// each product rounded, then added (never fused), the float rounded to
// nearest. The vector kernels take 4 (AVX2) or 8 (AVX-512) outputs a lane
// each, every lane doing the same operations in the same order as the
// portable loop, so every path gives the same bits. FastestCorrelatePath()
// is the fastest that runs here, chosen once by the one processor check
// (kernels/vector_support.h).
//
// Plain C++, no Qt.
#pragma once

#include <cstddef>

enum class CorrelatePath {
    kPortable,
    kAvx2,
    kAvx512,
};

struct CorrelateKernels {
    void (*sum)(const double* taps, size_t tapCount, const double* in, double* out, size_t count);
    void (*samples)(const double* taps, size_t tapCount, const double* in, const double* addend,
        float* samples, size_t count);
};

bool CorrelatePathRunsHere(CorrelatePath path);
CorrelatePath FastestCorrelatePath();
// The path's kernels; the path must run here.
const CorrelateKernels& CorrelateKernelsOf(CorrelatePath path);
