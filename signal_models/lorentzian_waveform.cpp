// lorentzian_waveform.cpp - transitions, read-back, noise, equaliser.
#include "signal_models/lorentzian_waveform.h"

#include "main_window/simulation/channel_model.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <span>

// Two results are cached under separate keys: the pulse table depends on density and centre alone,
// the equaliser also on target, taps and noise. A change of SNR alone therefore redesigns the
// equaliser but keeps the table.
void LorentzianWaveform::Design(
    PartialResponseTarget target, const LorentzianSettings& settings, std::optional<double> snrDb)
{
    const std::span<const double> coefficients = Target(target).transition;
    const double centre = TransitionCentre(coefficients);
    if (!FTable.Filled() || FTable.Density() != settings.density || FTable.Centre() != centre)
        FTable.Fill(settings.density, centre);
    if (FDesignTarget == target && FDesign.density == settings.density
        && FDesign.taps == settings.taps && FDesignSnrDb == snrDb)
        return;
    // An SNR of 20 dB gives a hundredth of the read-back's power; no SNR gives variance 0.
    const double variance
        = snrDb ? NoisePower(settings.density) / std::pow(10.0, *snrDb / 10.0) : 0.0;
    FDesign = DesignEqualiser(coefficients, settings.density, settings.taps, variance);
    FDesignTarget = target;
    FDesignSnrDb = snrDb;
}

void LorentzianWaveform::Synthesize(PartialResponseTarget target,
    const LorentzianSettings& settings, double jitterPercent, GaussianNoise& jitterGenerator,
    std::optional<double> snrDb, GaussianNoise& noiseGenerator)
{
    assert(settings.density >= kLowestDensity && settings.density <= kHighestDensity);
    Design(target, settings, snrDb);
    int count = 0;
    WalkTransitions([&](int start, float amplitude) {
        FTransitions[count++] = {start / kSamplesPerBit, amplitude > 0 ? 1 : -1, 0.0};
    });
    const std::span<const ChannelTransition> transitions(FTransitions, static_cast<size_t>(count));
    // The margin comes from the design, so Design must run first. The span is placed so that
    // sample 0 stays at FReadBack[kReadBackMargin]: a margin of 50 starts it at index 260.
    const int margin = FDesign.ReadBackMargin();
    const std::span<double> read(
        FReadBack + (kReadBackMargin - margin), static_cast<size_t>(kWaveformLength + 2 * margin));

    // Without jitter or noise first: the clean twin.
    LorentzianReadBack(FTable, transitions, -margin, read);
    // This pass must come before the jitter and noise steps, which overwrite the offsets and the
    // read-back in place.
    Equalise(FDesign, read, FEqualised);
    for (int n = 0; n < kWaveformLength; ++n)
        FClean[n] = static_cast<float>(FEqualised[n]);

    if (jitterPercent > 0) {
        const double sigma = jitterPercent / 100;
        for (ChannelTransition& transition : std::span(FTransitions, static_cast<size_t>(count)))
            transition.offset = sigma * jitterGenerator.Next();
        LorentzianReadBack(FTable, transitions, -margin, read);
    }
    if (snrDb) {
        const double deviation
            = std::sqrt(NoisePower(settings.density) / std::pow(10.0, *snrDb / 10.0));
        // One deviate is drawn for each sample of the span, margins included, so a design with
        // another margin leaves the generator at a different point for the next waveform.
        for (double& r : read)
            r += deviation * noiseGenerator.Next();
    }
    if (jitterPercent > 0 || snrDb) {
        Equalise(FDesign, read, FEqualised);
        for (int n = 0; n < kWaveformLength; ++n)
            FUnlimited[n] = static_cast<float>(FEqualised[n]);
    } else {
        // The read-back is unchanged here, so equalising it again would only repeat the clean
        // result.
        std::copy(std::begin(FClean), std::end(FClean), FUnlimited);
    }
    // The limit applies even without jitter or noise, while FUnlimited keeps the values from
    // before it.
    for (int n = 0; n < kWaveformLength; ++n)
        Waveform[n] = std::clamp(FUnlimited[n], kLowestShownValue, kHighestShownValue);
}
