// jitter.cpp - the synthesis with moved transitions.
#include "instrument/jitter.h"

#include <algorithm>
#include <iterator>

void WaveformJitter::Synthesize(PartialResponseTarget target)
{
    FWaveformJittered = percent > 0;
    if (!FWaveformJittered) {
        SynthesizeWaveform();
        return;
    }
    FCoefficients = TargetCoefficients(target);
    FWaveformPercent = percent;
    FSigma = percent / 100;
    std::fill(std::begin(Waveform), std::end(Waveform), 0.0f);
    std::fill(std::begin(FClean), std::end(FClean), 0.0f);
    WalkTransitions(AddTransition, this);
}

// A transition delta bit periods late has the response P(t - delta): at
// table position j that is the table's argument (85 - j) * 0.1 plus delta.
void WaveformJitter::AddTransition(void* context, int start, float amplitude)
{
    auto& jitter = *static_cast<WaveformJitter*>(context);
    AddPulseSamples(jitter.FClean + start, PulseResponse, amplitude);
    const double delta = jitter.FSigma * jitter.generator.Next();
    for (int j = 0; j < kPulseLength; ++j)
        jitter.FPulse[j] = TargetResponse(jitter.FCoefficients, (kPulseOrigin - j) * 0.1 + delta);
    AddPulseSamples(Waveform + start, jitter.FPulse, amplitude);
}
