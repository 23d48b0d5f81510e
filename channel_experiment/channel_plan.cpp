// channel_plan.cpp - a point's channel worked out once.
#include "channel_experiment/channel_plan.h"

#include <algorithm>
#include <cassert>
#include <cmath>

// Works out the noise scale first, because the equaliser's design takes the variance, then the
// design, because the response and the jitter pulse are both computed through it. The finished
// plan is handed out as const, so that simulators can share it.
std::shared_ptr<const ChannelPlan> MakeChannelPlan(const ExperimentPoint& point)
{
    assert(point.phaseTenths >= -5 && point.phaseTenths <= 5);
    assert(point.channel.jitterPercent >= 0);
    // Finite or +infinity (no noise), within the deterministic exp's range.
    assert(point.snrDb > -3000 && (point.snrDb < 3000 || std::isinf(point.snrDb)));
    auto plan = std::make_shared<ChannelPlan>();
    plan->point = point;
    const ExperimentChannel& channel = point.channel;
    const TargetInfo& target = Target(channel.target);
    plan->nrzTarget = target.nrz;
    const double variance = NoiseVariance(channel, point.snrDb);
    plan->noiseSigma = std::sqrt(variance);
    if (channel.lorentzian) {
        plan->design = DesignEqualiser(
            target.transition, channel.lorentzian->density, channel.lorentzian->taps, variance);
        const std::span<const double> weights = plan->design->Weights();
        // Reversed so that a loop running upwards through both taps and input forms a convolution.
        plan->noiseTaps.assign(weights.rbegin(), weights.rend());
        plan->noiseReach = plan->design->Reach();
    } else {
        plan->noiseTaps = {1.0};
    }
    // Null on the ideal channel; otherwise it points into the plan's own design.
    const EqualiserDesign* design = plan->design ? &*plan->design : nullptr;
    plan->response = ChannelInstantResponse(channel, design, point.phaseTenths);
    plan->signalFirst = plan->response.first;
    plan->signalLast = plan->response.Last();
    // A response r[-1], r[0], r[1] becomes the taps r[1], r[0], r[-1], matched to bits m - 1, m, m
    // + 1.
    plan->signalTaps.assign(plan->response.values.rbegin(), plan->response.values.rend());
    if (channel.jitterPercent > 0) {
        // 5 percent becomes 0.05 bit periods.
        plan->jitterSigma = channel.jitterPercent / 100.0;
        plan->jitter.emplace(channel, design, point.phaseTenths, plan->jitterSigma);
    }
    return plan;
}
