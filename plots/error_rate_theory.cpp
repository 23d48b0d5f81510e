// error_rate_theory.cpp - Q(d_min / 2 sigma) from the table of targets.
#include "plots/error_rate_theory.h"

#include <cmath>

double GaussianTail(double x)
{
    // erfc keeps its relative precision far into the tail, where
    // 1 - Phi(x) would have cancelled to 0.
    return 0.5 * std::erfc(x / std::sqrt(2.0));
}

double TargetSignalPower(PartialResponseTarget target)
{
    double power = 0;
    for (const double coefficient : Target(target).nrz)
        power += coefficient * coefficient;
    return power;
}

double TheoreticalErrorRate(PartialResponseTarget target, double snrDb)
{
    const double sigma = std::sqrt(TargetSignalPower(target) / std::pow(10.0, snrDb / 10));
    return GaussianTail(std::sqrt(Target(target).dMin2) / (2 * sigma));
}
