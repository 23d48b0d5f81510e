// The error-rate window's first SNRs: the theory inverted for each target,
// the equaliser's noise penalty on the Lorentzian channel, rounded outward.
#include "instrument/default_sweep.h"

#include "plots/error_rate_theory.h"
#include "signal_models/equaliser.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/erf.hpp>

#include <cmath>

namespace {

constexpr PartialResponseTarget kTargets[]
    = {PartialResponseTarget::Pr4, PartialResponseTarget::Epr4, PartialResponseTarget::E2pr4};

// Q^-1(p) = sqrt(2) erfc^-1(2p), by Boost.Math rather than the bisection.
double InverseQ(double p)
{
    return std::sqrt(2.0) * boost::math::erfc_inv(2 * p);
}

TEST(DefaultSweep, TheTheorysSnrsAreWhereQReachesTheRate)
{
    for (const PartialResponseTarget target : kTargets)
        for (const double rate : {1e-1, 1e-6, 1e-9}) {
            const double snr = TheoreticalSnrDb(target, rate);
            EXPECT_NEAR(TheoreticalErrorRate(target, snr), rate, rate * 1e-9);
            const double x = InverseQ(rate);
            EXPECT_NEAR(snr,
                10 * std::log10(TargetSignalPower(target) * 4 * x * x / Target(target).dMin2),
                1e-9);
        }
    // PR4 and EPR4 share d_min^2 / 4P = 1: 1e-1 at 20 log10 of the normal
    // law's 90 % quantile, 1.2815515655446004.
    EXPECT_NEAR(TheoreticalSnrDb(PartialResponseTarget::Pr4, 1e-1),
        20 * std::log10(1.2815515655446004), 1e-9);
    EXPECT_NEAR(TheoreticalSnrDb(PartialResponseTarget::E2pr4, 1e-6)
            - TheoreticalSnrDb(PartialResponseTarget::Epr4, 1e-6),
        10 * std::log10(2.5 * 4 / 6.0), 1e-9)
        << "E2PR4's d_min^2 / 4P is 6 / 10";
}

TEST(DefaultSweep, TheIdealChannelRunsFrom2To16Db)
{
    const ErrorRateSweep sweep = DefaultSweep(std::nullopt);
    EXPECT_EQ(sweep.fromDb, std::floor(TheoreticalSnrDb(PartialResponseTarget::Pr4, 1e-1)));
    EXPECT_EQ(sweep.toDb, std::ceil(TheoreticalSnrDb(PartialResponseTarget::E2pr4, 1e-6)));
    EXPECT_EQ(sweep.fromDb, 2);
    EXPECT_EQ(sweep.toDb, 16);
    EXPECT_EQ(sweep.stepDb, 1);
    for (const PartialResponseTarget target : kTargets)
        EXPECT_EQ(EqualiserPenaltyDb(target, std::nullopt), 0);
}

// At each density, every target's rate at the low end (its SNR less the
// penalty, on the ideal channel's scale) is 1e-1 or above, at the high end
// 1e-6 or below, and one dB inward either end would no longer hold for all.
TEST(DefaultSweep, TheLorentzianChannelAddsTheEqualisersNoisePenalty)
{
    for (const double density : {1.0, 2.5, 4.0}) {
        const LorentzianSettings lorentzian{density, kDefaultEqualiserTaps};
        const ErrorRateSweep sweep = DefaultSweep(lorentzian);
        double lowestRate = 1, highestRate = 0;
        for (const PartialResponseTarget target : kTargets) {
            const EqualiserDesign design
                = DesignEqualiser(Target(target).transition, density, kDefaultEqualiserTaps, 0);
            const double penalty = EqualiserPenaltyDb(target, lorentzian);
            EXPECT_NEAR(std::pow(10, penalty / 10),
                design.noiseGain * NoisePower(density) / TargetSignalPower(target), 1e-9);
            const double atFrom = TheoreticalErrorRate(target, sweep.fromDb - penalty);
            const double atTo = TheoreticalErrorRate(target, sweep.toDb - penalty);
            EXPECT_GE(atFrom, 1e-1) << density;
            EXPECT_LE(atTo, 1e-6) << density;
            lowestRate
                = std::min(lowestRate, TheoreticalErrorRate(target, sweep.fromDb + 1 - penalty));
            highestRate
                = std::max(highestRate, TheoreticalErrorRate(target, sweep.toDb - 1 - penalty));
        }
        EXPECT_LT(lowestRate, 1e-1) << density << ": rounded outward by less than a dB";
        EXPECT_GT(highestRate, 1e-6) << density;
    }
}

}  // namespace
