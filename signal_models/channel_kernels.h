// channel_kernels.h - the sample loops of the Lorentzian read-back and of
// the equaliser, one per instruction set.
//
// Each sample is computed with the same operations in the same order by
// every kernel, the vector ones only taking several samples a step, so the
// kernels agree bit for bit:
//   ReadBack*   out[i] = sum over the transitions in order, from 0, of
//               sign * h at the offset d = firstSample + i - 10 * cell:
//               pulse[d] for a transition without offset, otherwise
//               1 / (1 + u * u) with u = (time[d] - (centre + offset)) * scale
//   Equalise*   out[i] = sum over i' = 0 .. taps - 1 in order, from 0, of
//               weights[i'] * readBack[i + 10 * (taps - 1 - i')]
// Internal to the signal models and their tests.
#pragma once

#include "signal_models/channel_transition.h"

// The tables a read-back kernel reads, indexed by the offset d (see
// LorentzianPulseTable), and the pulse's centre and 2 / D.
struct ReadBackTables {
    const double* pulse = nullptr;
    const double* time = nullptr;
    double centre = 0;
    double scale = 0;
};

// Plain C++; the compiler's baseline vector code.
void ReadBackPortable(const ReadBackTables& tables, const ChannelTransition* transitions, int count,
    int firstSample, double* out, int samples);
void EqualisePortable(
    const double* weights, int taps, const double* readBack, double* out, int samples);

// Four samples a step with AVX. Only where CpuHasAvx() (vector_support.h)
// holds.
void ReadBackAvx(const ReadBackTables& tables, const ChannelTransition* transitions, int count,
    int firstSample, double* out, int samples);
void EqualiseAvx(const double* weights, int taps, const double* readBack, double* out, int samples);
