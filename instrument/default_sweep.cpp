// default_sweep.cpp - the theory inverted, and the equaliser's penalty.
#include "instrument/default_sweep.h"

#include "plots/error_rate_theory.h"
#include "signal_models/equaliser.h"
#include "signal_models/lorentzian_channel.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

constexpr double kHighestRate = 1e-1;
constexpr double kLowestRate = 1e-6;

// x with Q(x) = rate, by bisection: Q falls steadily, and 60 halvings of
// [0, 40] leave less than 1e-16 of it.
double InverseGaussianTail(double rate)
{
    double low = 0, high = 40;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (GaussianTail(middle) > rate ? low : high) = middle;
    }
    return (low + high) / 2;
}

}  // namespace

// Q(sqrt(dMin2) / (2 sigma)) = rate: sigma^2 = dMin2 / (4 x^2), and
// SNR = 10 log10(P / sigma^2).
double TheoreticalSnrDb(PartialResponseTarget target, double rate)
{
    assert(rate > 0 && rate < 0.5);
    const double x = InverseGaussianTail(rate);
    return 10 * std::log10(TargetSignalPower(target) * 4 * x * x / Target(target).dMin2);
}

double EqualiserPenaltyDb(
    PartialResponseTarget target, const std::optional<LorentzianSettings>& lorentzian)
{
    if (!lorentzian)
        return 0;
    const EqualiserDesign design
        = DesignEqualiser(Target(target).transition, lorentzian->density, lorentzian->taps, 0);
    return 10
        * std::log10(
            design.noiseGain * NoisePower(lorentzian->density) / TargetSignalPower(target));
}

ErrorRateSweep DefaultSweep(const std::optional<LorentzianSettings>& lorentzian)
{
    double from = INFINITY, to = -INFINITY;
    for (const TargetInfo& info : Targets()) {
        const double penalty = EqualiserPenaltyDb(info.target, lorentzian);
        from = std::min(from, TheoreticalSnrDb(info.target, kHighestRate) + penalty);
        to = std::max(to, TheoreticalSnrDb(info.target, kLowestRate) + penalty);
    }
    return {.fromDb = std::floor(from), .toDb = std::ceil(to), .stepDb = 1};
}
