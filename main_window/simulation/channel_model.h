// channel_model.h - the window's read channel: the response to one
// transition (E2PR4's at start-up, any target's on request), the read-back
// waveform synthesised from it for random transitions, and the program's
// pseudo-random generator.
//
// Time is counted in samples; one bit period is kSamplesPerBit samples.
//   PulseResponse[j]  response to one transition at t = (j - kPulseOrigin) / 10 bit periods
//   Waveform[n]       read-back signal; bit cell k is samples 10k .. 10k + 9
//   RandomState       state of NextRandom; the sequence never restarts
//
// Nothing here allocates; all state is these three program-wide arrays.
//
// Plain C++, no Qt. The arithmetic is bit-exact at every optimisation level:
// this unit is built without floating-point contraction.
#pragma once

#include "main_window/simulation/targets.h"

#include <cstdint>
#include <span>

constexpr int kSamplesPerBit = 10;
constexpr int kPulseLength = 200;  // 20 bit periods of response
constexpr int kPulseOrigin = 85;   // PulseResponse index of the transition, t = 0
constexpr int kBitCells = 780;     // cells a synthesis draws for, one NextRandom each
constexpr int kWaveformLength = 8000;

// A trace is a slice of two bit periods starting at a bit-cell boundary
// drawn from kTraceStartCells cells: samples kFirstTraceStart ..
// kLastTraceStart, reading up to kLastTraceSample. The slices keep clear of
// the first kPulseLength samples, which lack the tails of earlier
// transitions, and of the waveform's end, which lacks later ones.
constexpr int kTraceSamples = 2 * kSamplesPerBit;  // segments per trace
constexpr int kTraceStartCells = 700;
constexpr int kFirstTraceStart = 200;
constexpr int kLastTraceStart = kFirstTraceStart + (kTraceStartCells - 1) * kSamplesPerBit;
constexpr int kLastTraceSample = kLastTraceStart + kTraceSamples;

// The last cell's pulse ends one bit period short of the table, so the last
// kSamplesPerBit samples of Waveform never receive a contribution.
static_assert((kBitCells - 1) * kSamplesPerBit + kPulseLength == kWaveformLength - kSamplesPerBit);
static_assert(kLastTraceSample == 7210 && kLastTraceSample < kWaveformLength);

extern float PulseResponse[kPulseLength];
extern float Waveform[kWaveformLength];
// 1 at process start and advanced once before main (see channel_model.cpp),
// so the first value the program draws is 130 at every start.
extern uint32_t RandomState;

int NextRandom();             // next value 0 .. 32767, advances RandomState
void ComputePulseResponse();  // fills PulseResponse for E2PR4
void SynthesizeWaveform();    // clears and refills Waveform

// The target's response at x = -t bit periods from its transition, by the
// steps ComputePulseResponse takes: x rounded to float, the sine arguments
// chained from pi * x by adding pi, one sinc term per coefficient
// accumulated in float. PulseResponse[j] is TargetResponse(c, (85 - j) * 0.1).
float TargetResponse(std::span<const double> coefficients, double x);
// Fills PulseResponse with the target's response; E2PR4 is the table
// ComputePulseResponse() makes.
void ComputePulseResponse(PartialResponseTarget target);

// The synthesis's own walk over the bit cells, one NextRandom each, calling
// transition(start, amplitude) for every transition: start is the first
// sample its pulse covers (kPulseLength of them), amplitude +1 or -1 in
// turn. Each cell's draw is even for a transition; the transitions alternate
// in sign, the first positive, however many silent cells lie between them.
// Writes nothing itself; SynthesizeWaveform is this walk adding
// PulseResponse at each transition (a template, so that it makes no call a
// transition).
template <typename Transition> void WalkTransitions(Transition&& transition)
{
    float amplitude = -1.0f;
    for (int p = 0; p < kBitCells * kSamplesPerBit; p += kSamplesPerBit) {
        if (NextRandom() & 1)
            continue;  // no transition in this cell
        amplitude = -amplitude;
        transition(p, amplitude);
    }
}
// Adds amplitude * pulse[i] to dst[i] for kPulseLength samples, each formed
// in double and rounded to float once, as the synthesis adds its pulses.
void AddPulseSamples(float* dst, const float* pulse, float amplitude);
