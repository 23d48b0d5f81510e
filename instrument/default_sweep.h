// default_sweep.h - the SNRs the error-rate window offers first for a
// channel: from about a rate of 1e-1 to 1e-6 for its three targets.
//
// On the ideal channel the estimate Q(d_min / 2 sigma)
// (plots/error_rate_theory.h) gives each target's SNRs at 1e-1 and at 1e-6;
// the sweep runs from the lowest of the first to the highest of the second,
// rounded outward to whole dB, in steps of 1 dB: 2 to 16 dB (PR4 and EPR4
// 2.15 to 13.5 dB, E2PR4 2.2 dB later).
//
// On the Lorentzian channel the noise goes on the read-back, and the
// detector sees it through the equaliser: its variance there is noiseGain
// times the read-back's, and the SNR refers to the read-back's power P(D)
// (signal_models/lorentzian_channel.h's NoisePower) rather than the
// target's P. The same rate then needs
//     penalty = 10 log10(noiseGain * P(D) / P)   dB
// more than on the ideal channel, noiseGain that of the equaliser designed
// without noise (signal_models/equaliser.h), the largest it has. The
// estimate leaves out the misequalisation and any jitter, which only raise
// the rates, so the sweep's low end reaches 1e-1 at least; its high end is
// about 1e-6.
//
// Plain C++, no Qt.
#pragma once

#include "instrument/error_rate_source.h"
#include "main_window/simulation/targets.h"
#include "signal_models/lorentzian_waveform.h"

#include <optional>

// The SNR in dB at which Q(d_min / 2 sigma) is rate, 0 < rate < 0.5.
double TheoreticalSnrDb(PartialResponseTarget target, double rate);

// The extra SNR the equalised Lorentzian channel needs for the target's
// rates (above), in dB; 0 on the ideal channel.
double EqualiserPenaltyDb(
    PartialResponseTarget target, const std::optional<LorentzianSettings>& lorentzian);

ErrorRateSweep DefaultSweep(const std::optional<LorentzianSettings>& lorentzian);
