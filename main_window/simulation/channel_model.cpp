// channel_model.cpp - E2PR4 pulse response, read-back synthesis and the
// program's pseudo-random generator.
//
// Every product, quotient and sum below is evaluated in double and rounded to
// float only at the explicit casts, so the tables come out bit-identical at
// any optimisation level (the unit is also built without contraction).
#include "main_window/simulation/channel_model.h"

#include "kernels/vector_support.h"
#include "main_window/simulation/pulse_kernels.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

float PulseResponse[kPulseLength];
float Waveform[kWaveformLength];
uint32_t RandomState = 1;

namespace {

constexpr double kPi = 3.141592653589793;

// Returns acc + weight * sin(u) / u, evaluated as (sin(u) * weight) / u + acc
// in double and rounded once to float. At u exactly 0 the term is its limit,
// weight; no tolerance, since only an exact 0 would divide by zero.
float AddSincTerm(float acc, float u, double weight)
{
    if (u == 0.0f)
        return static_cast<float>(static_cast<double>(acc) + weight);
    const double ud = u;
    return static_cast<float>(std::sin(ud) * weight / ud + static_cast<double>(acc));
}

}  // namespace

// Linear congruential step modulo 2^32; the low 16 bits are poor, so the
// value is taken from bits 16..30.
int NextRandom()
{
    RandomState = RandomState * 22695477u + 1u;
    return static_cast<int>((RandomState >> 16) & 0x7FFFu);
}

// The draw made before main. The program's sequence starts one step past
// the state 1 because process start-up draws one value and discards it
// before the entry point runs; nothing in main or FormCreate makes that
// draw, and every trace of the first frame depends on it. Priority 101 runs
// this ahead of every ordinary static initialiser, so code that draws during
// start-up already sees the advanced state; beside NextRandom in one object
// file, it is linked into every program that can draw.
[[gnu::constructor(101)]] static void DiscardStartupDraw()
{
    (void)NextRandom();
}

// P(t) = sum over k of c_k sinc(t - k) at t = -x. The sine arguments are
// chained by adding pi to the previous float, and the terms are accumulated
// in float in that order; a coefficient of 1 multiplies exactly, so its term
// is sin(u) / u itself.
float TargetResponse(std::span<const double> coefficients, double x)
{
    const float xf = static_cast<float>(x);
    float u = static_cast<float>(kPi * static_cast<double>(xf));
    float p = 0.0f;
    for (size_t k = 0; k < coefficients.size(); ++k) {
        if (k > 0)
            u = static_cast<float>(static_cast<double>(u) + kPi);
        p = AddSincTerm(p, u, coefficients[k]);
    }
    return p;
}

// PulseResponse[j] is P(t) at t = (j - 85) / 10 bit periods.
void ComputePulseResponse(PartialResponseTarget target)
{
    const std::span<const double> coefficients = Target(target).transition;
    for (int j = 0; j < kPulseLength; ++j)
        PulseResponse[j] = TargetResponse(coefficients, (kPulseOrigin - j) * 0.1);
}

void ComputePulseResponse()
{
    ComputePulseResponse(PartialResponseTarget::E2pr4);
}

void AddPulseSamples(float* dst, const float* pulse, float amplitude)
{
    static const auto kernel = CpuHasAvx() ? AddPulseAvx : AddPulsePortable;
    kernel(dst, pulse, kPulseLength, amplitude);
}

void SynthesizeWaveform()
{
    std::fill(std::begin(Waveform), std::end(Waveform), 0.0f);
    WalkTransitions([](int start, float amplitude) {
        assert(start + kPulseLength <= kWaveformLength);
        AddPulseSamples(Waveform + start, PulseResponse, amplitude);
    });
}
