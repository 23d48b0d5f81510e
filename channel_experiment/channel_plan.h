// channel_plan.h - everything the simulators of one point share, worked out
// once: the detector's target, the response at the instants and its cut,
// the noise's taps and scale, the jitter's pulse.
//
// The detector's sample at instant m is
//
//   y_m = sum_u signalTaps[u] a_(m - signalLast + u)        (the bits' signal)
//       + sum_u noiseTaps[u] x_(m - noiseReach + u)         (noise and jitter)
//
// in double, rounded to float once. signalTaps is the instants' response r
// (instant_response.h) reversed, r[signalLast] first. x is, at every
// instant, noiseSigma times that position's deviate of the Noise stream
// plus the changes of the moved transitions near it (jitter_pulse.h); on
// the ideal channel noiseTaps is {1} and noiseReach 0, on the Lorentzian
// channel noiseTaps are the equaliser's weights reversed (w_L first) and
// noiseReach its L: the noise and the jitter go on the read-back, before the
// equaliser.
//
// Plain C++, no Qt.
#pragma once

#include "channel_experiment/experiment_point.h"
#include "channel_experiment/instant_response.h"
#include "channel_experiment/jitter_pulse.h"
#include "signal_models/equaliser.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

struct ChannelPlan {
    ExperimentPoint point;
    std::span<const double> nrzTarget;      // the detector's trellis
    std::optional<EqualiserDesign> design;  // the Lorentzian channel's
    InstantResponse response;
    std::vector<double> signalTaps;
    int signalFirst = 0, signalLast = 0;  // r's first and last n
    std::vector<double> noiseTaps;
    int noiseReach = 0;
    double noiseSigma = 0;
    std::optional<JitterPulse> jitter;  // none without jitter
    double jitterSigma = 0;             // bit periods
};

std::shared_ptr<const ChannelPlan> MakeChannelPlan(const ExperimentPoint& point);
