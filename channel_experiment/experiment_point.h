// experiment_point.h - one point of an error-rate experiment on a channel:
// the target, the channel (the ideal target or the Lorentzian read-back at a
// density through its equaliser), the transitions' jitter, the SNR, the
// sampling phase and the seed.
//
// The SNR refers to the signal power P of the channel (SignalPower):
//   ideal channel  the mean square of the target's values at the instants
//                  for random bits, sum(nrz^2): 0.5, 1 and 2.5 for PR4,
//                  EPR4 and E2PR4; the noise, of variance P / 10^(SNR / 10),
//                  goes on every instant's sample;
//   Lorentzian     the read-back's mean square NoisePower(D), the same for
//                  every target; the noise, of variance P / 10^(SNR / 10),
//                  goes on the read-back before the equaliser, which is
//                  designed (at phase 0) for that noise.
// An SNR of +infinity is the noiseless channel (and the noiseless design);
// any other is finite, below 3000 dB in size.
//
//     ExperimentPoint point;
//     point.channel.target = PartialResponseTarget::Epr4;
//     point.channel.lorentzian = LorentzianSettings{3.0, 21};
//     point.snrDb = 20;
//     const error_rate::PointResult r = error_rate::MeasurePoint(MakeSimulatorFactory(point), rule);
//
// Plain C++, no Qt.
#pragma once

#include "main_window/simulation/targets.h"
#include "signal_models/lorentzian_waveform.h"

#include <cstdint>
#include <optional>
#include <string>

struct ExperimentChannel {
    PartialResponseTarget target = PartialResponseTarget::E2pr4;
    // Empty: the ideal target.
    std::optional<LorentzianSettings> lorentzian;
    // The standard deviation of each transition's time, % of a bit period.
    double jitterPercent = 0;
};

struct ExperimentPoint {
    ExperimentChannel channel;
    double snrDb = 0;
    // The sampling phase, -5 .. 5 tenths of a bit period (the bathtub); the
    // equaliser stays as designed at phase 0.
    int phaseTenths = 0;
    uint64_t seed = 1;
};

// P above.
double SignalPower(const ExperimentChannel& channel);

// The noise's variance P / 10^(SNR / 10): on the instants' samples (ideal)
// or on the read-back (Lorentzian); 0 at an SNR of +infinity.
double NoiseVariance(const ExperimentChannel& channel, double snrDb);

// "ideal" or "lorentzian", as the CSV's channel column spells it.
std::string ChannelName(const ExperimentChannel& channel);
