// lorentzian_waveform.h - LorentzianWaveform: the program's waveform on the
// recording channel at a chosen density, equalised to the target.
//
// The same transitions as the ideal channel's synthesis (the same cells,
// signs and NextRandom draws: WalkTransitions), each read back as a
// Lorentzian pulse peaking at the centre of the target's transition response
// (lorentzian_channel.h), summed over the whole waveform and over the
// samples beyond either end that the equaliser reads. With jitter every
// transition is moved by its own deviate of the jitter's generator, one a
// transition in order, as the ideal channel's jitter draws them, before its
// read-back is evaluated. Noise goes on the read-back, on every sample the
// equaliser reads, in order from the first: white, of variance
// NoisePower(D) / 10^(SNR / 10), from the noise's generator, so that equal
// SNR means equal noise for every target. The equaliser (equaliser.h) is
// designed for that noise (noiseless without noise), and its output is the
// waveform:
//
//   Unlimited()  the equalised read-back with jitter and noise
//   Clean()      the equalised read-back without either
//   Waveform     Unlimited() limited to the picture's rows (noise.h)
//
// The design is made again only when the target, the density, the taps or
// the noise change. The object is large (the pulse table and the sample
// buffers): make it once, off the stack; Synthesize allocates nothing.
//
// Plain C++, no Qt, bit-exact.
#pragma once

#include "main_window/simulation/targets.h"
#include "signal_models/channel_transition.h"
#include "signal_models/equaliser.h"
#include "signal_models/lorentzian_channel.h"
#include "signal_models/noise.h"

#include <optional>

struct LorentzianSettings {
    double density = 0;  // PW50 / T, kLowestDensity .. kHighestDensity
    int taps = kDefaultEqualiserTaps;
};

class LorentzianWaveform {
public:
    // A new waveform into Waveform, as above. jitterPercent is the jitter's
    // standard deviation in per cent of a bit period (0: none); snrDb empty:
    // no noise.
    void Synthesize(PartialResponseTarget target, const LorentzianSettings& settings,
        double jitterPercent, GaussianNoise& jitterGenerator, std::optional<double> snrDb,
        GaussianNoise& noiseGenerator);

    const float* Clean() const { return FClean; }
    const float* Unlimited() const { return FUnlimited; }
    // The equaliser of the current waveform.
    const EqualiserDesign& Design() const { return FDesign; }

private:
    void Design(PartialResponseTarget target, const LorentzianSettings& settings,
        std::optional<double> snrDb);

    LorentzianPulseTable FTable;
    EqualiserDesign FDesign;
    std::optional<PartialResponseTarget> FDesignTarget;
    std::optional<double> FDesignSnrDb;
    ChannelTransition FTransitions[kBitCells] = {};
    double FReadBack[kReadBackLength] = {};
    double FEqualised[kWaveformLength] = {};
    float FClean[kWaveformLength] = {};
    float FUnlimited[kWaveformLength] = {};
};
