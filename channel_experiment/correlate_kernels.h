// correlate_kernels.h - the channel's sums over its taps, one kernel per
// instruction set:
//
//   out[i] = sum over u = 0 .. taps - 1, in that order, from 0, of
//            taps[u] * in[i + u]                        i = 0 .. count - 1
//
// each product rounded, then added (never fused). The vector kernels take
// 4 (AVX2) or 8 (AVX-512) outputs a lane each, every lane doing the same
// operations in the same order as the portable loop, so all give the same
// bits. CorrelateKernel() is the fastest that runs here, chosen once by the
// one processor check (kernels/vector_support.h).
//
// Plain C++, no Qt.
#pragma once

#include <cstddef>

using CorrelateKernelFn
    = void (*)(const double* taps, size_t tapCount, const double* in, double* out, size_t count);

void CorrelatePortable(
    const double* taps, size_t tapCount, const double* in, double* out, size_t count);
// Only where CpuHasAvx2() holds.
void CorrelateAvx2(
    const double* taps, size_t tapCount, const double* in, double* out, size_t count);
// Only where CpuHasAvx512() holds.
void CorrelateAvx512(
    const double* taps, size_t tapCount, const double* in, double* out, size_t count);

CorrelateKernelFn CorrelateKernel();
