// jitter.h - transition jitter on the read-back signal.
//
// With jitter every transition of a new waveform lands at its own random
// time: the cell's start moved by a Gaussian offset whose standard deviation
// is a fraction of a bit period. Its pulse is then the target's response
// evaluated at the moved time sample by sample, by the very steps that make
// the pulse table (TargetResponse), so an offset of 0 gives the table's
// values. The offsets come from a GaussianNoise of their own, a stream
// apart from the noise's, keyed by the program's seed like it, never from
// NextRandom: the transitions and trace positions are those of the same run
// without jitter. Without jitter the synthesis is SynthesizeWaveform itself.
//
// Plain C++, no Qt, built bit-exact like the channel model. Nothing here
// allocates.
#pragma once

#include "main_window/simulation/channel_model.h"
#include "signal_models/noise.h"

#include <cstdint>

class WaveformJitter {
public:
    // Its own stream, so that the offsets and the noise's deviates are
    // independent of one another.
    static constexpr uint64_t kStream = 0x5851f42d4c957f2dULL;
    static constexpr double kHighestPercent = 50;

    // Standard deviation of the offsets of the waveforms still to come, in
    // percent of a bit period (0 to kHighestPercent); 0: none, the default.
    double percent = 0;

    // Makes Waveform for the target whose table PulseResponse holds: plain
    // SynthesizeWaveform without jitter; with it, every transition moved.
    // The same NextRandom draws either way.
    void Synthesize(PartialResponseTarget target);

    // Whether the current waveform has jitter; when it has, Clean() holds it
    // without (the target's waveform from the same transitions).
    bool WaveformJittered() const { return FWaveformJittered; }
    double WaveformPercent() const { return FWaveformJittered ? FWaveformPercent : 0; }
    const float* Clean() const { return FWaveformJittered ? FClean : Waveform; }

    // The generator of the program's seed key (GaussianNoise::KeyedSeed).
    void Seed(uint32_t key) { generator = GaussianNoise(GaussianNoise::KeyedSeed(key), kStream); }

    // The generator of the offsets; it runs on across waveforms.
    GaussianNoise generator{GaussianNoise::kSeed, kStream};

private:
    void AddTransition(int start, float amplitude);

    float FClean[kWaveformLength] = {};
    float FPulse[kPulseLength] = {};
    std::span<const double> FCoefficients;
    double FSigma = 0;  // in bit periods
    double FWaveformPercent = 0;
    bool FWaveformJittered = false;
};
