// jitter.cpp - the synthesis with moved transitions.
#include "signal_models/jitter.h"

#include <algorithm>
#include <iterator>

void WaveformJitter::Synthesize(PartialResponseTarget target)
{
    FWaveformJittered = percent > 0;
    if (!FWaveformJittered) {
        SynthesizeWaveform();
        return;
    }
    FCoefficients = Target(target).transition;
    FWaveformPercent = percent;
    FSigma = percent / 100;
    std::fill(std::begin(Waveform), std::end(Waveform), 0.0f);
    std::fill(std::begin(FClean), std::end(FClean), 0.0f);
    WalkTransitions([this](int start, float amplitude) { AddTransition(start, amplitude); });
}

// A transition delta bit periods late has the response P(t - delta): at
// table position j that is the table's argument (85 - j) * 0.1 plus delta.
void WaveformJitter::AddTransition(int start, float amplitude)
{
    AddPulseSamples(FClean + start, PulseResponse, amplitude);
    const double delta = FSigma * generator.Next();
    for (int j = 0; j < kPulseLength; ++j)
        FPulse[j] = TargetResponse(FCoefficients, (kPulseOrigin - j) * 0.1 + delta);
    AddPulseSamples(Waveform + start, FPulse, amplitude);
}
