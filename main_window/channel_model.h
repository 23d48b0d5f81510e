// channel_model.h - the E2PR4 read-channel model of the eye-diagram simulator.
//
// Time is counted in samples; one bit period is 10 samples.
//   PulseResponse[j]  response to one transition at t = (j - 85) / 10 bit periods
//   Waveform[n]       read-back signal; bit cell k is samples 10k .. 10k + 9
//   RandomState       state of NextRandom; the sequence never restarts
//
// RandomState starts at 1 and process start-up advances it once before main
// runs, so the first value the program draws is 130 at every start.
// Nothing here allocates; all state is these three program-wide arrays.
//
// Plain C++, no Qt. The arithmetic is bit-exact at every optimisation level:
// this unit is built without floating-point contraction.
#pragma once

#include <cstdint>

extern float PulseResponse[200];
extern float Waveform[8000];
extern uint32_t RandomState;

int NextRandom();             // next value 0..32767, advances RandomState
void ComputePulseResponse();  // fills PulseResponse
void SynthesizeWaveform();    // clears and refills Waveform
