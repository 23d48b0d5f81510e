// pulse_kernels.h - the loop behind each transition of a waveform synthesis,
// one per instruction set.
//
// Each kernel adds amplitude * pulse[i] to dst[i] for the count samples from
// dst on, every sample formed in double as amplitude * pulse + dst and
// rounded to float once. The samples are independent of one another and each
// is computed with the same operations in the same order, so the kernels
// agree bit for bit. Internal to the channel model and its tests.
#pragma once

// Plain C++; the compiler's baseline vector code (two samples a step).
void AddPulsePortable(float* dst, const float* pulse, int count, float amplitude);

// Four samples a step with AVX. Only where CpuHasAvx() (vector_support.h)
// holds.
void AddPulseAvx(float* dst, const float* pulse, int count, float amplitude);
