// experiment_point.cpp - the point's signal power and noise.
#include "channel_experiment/experiment_point.h"

#include "error_rate/deterministic_math.h"
#include "signal_models/lorentzian_channel.h"

#include <cmath>

namespace {

constexpr double kLn10 = 2.302585092994045684;

}  // namespace

double SignalPower(const ExperimentChannel& channel)
{
    if (channel.lorentzian)
        return NoisePower(channel.lorentzian->density);
    double power = 0;
    for (const double g : Target(channel.target).nrz)
        power += g * g;
    return power;
}

double NoiseVariance(const ExperimentChannel& channel, double snrDb)
{
    // 10^(SNR / 10) by the deterministic exp, not the C library's pow,
    // whose last bit may depend on the processor.
    if (std::isinf(snrDb) && snrDb > 0)
        return 0;
    return SignalPower(channel) / error_rate::DeterministicExp(snrDb * (kLn10 / 10.0));
}

std::string ChannelName(const ExperimentChannel& channel)
{
    return channel.lorentzian ? "lorentzian" : "ideal";
}
