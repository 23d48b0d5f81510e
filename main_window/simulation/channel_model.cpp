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

// Adds amplitude * PulseResponse to the kPulseLength samples from dst on; each sample
// is formed in double and rounded to float once (pulse_kernels.h).
void AddPulse(float* dst, float amplitude)
{
    static const auto kernel = CpuHasAvx() ? AddPulseAvx : AddPulsePortable;
    kernel(dst, PulseResponse, kPulseLength, amplitude);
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

// PulseResponse[j] is P(t) at t = (j - 85) / 10 bit periods, where
// P(t) = sinc(t) + 3 sinc(t - 1) + 3 sinc(t - 2) + sinc(t - 3). The four
// sine arguments are chained by adding pi to the previous float, and the
// terms are accumulated in float in that order.
void ComputePulseResponse()
{
    for (int j = 0; j < kPulseLength; ++j) {
        const float x = static_cast<float>((kPulseOrigin - j) * 0.1);
        const float u0 = static_cast<float>(kPi * static_cast<double>(x));
        const float u1 = static_cast<float>(static_cast<double>(u0) + kPi);
        const float u2 = static_cast<float>(static_cast<double>(u1) + kPi);
        const float u3 = static_cast<float>(static_cast<double>(u2) + kPi);
        float p = AddSincTerm(0.0f, u0, 1.0);
        p = AddSincTerm(p, u1, 3.0);
        p = AddSincTerm(p, u2, 3.0);
        p = AddSincTerm(p, u3, 1.0);
        PulseResponse[j] = p;
    }
}

// Each of the kBitCells bit cells draws one number; an even draw puts a transition
// at the start of the cell. Transitions alternate in sign, the first being
// positive, however many silent cells lie between them.
void SynthesizeWaveform()
{
    std::fill(std::begin(Waveform), std::end(Waveform), 0.0f);
    float amplitude = -1.0f;
    for (int p = 0; p < kBitCells * kSamplesPerBit; p += kSamplesPerBit) {
        const int r = NextRandom();
        if (r & 1)
            continue;  // no transition in this cell
        amplitude = -amplitude;
        assert(p + kPulseLength <= kWaveformLength);
        AddPulse(Waveform + p, amplitude);
    }
}
