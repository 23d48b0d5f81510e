// Q(d_min / 2 sigma): the normal law's tail, each target's signal power, and
// the estimate where d_min / 2 sigma is a round number.
#include "plots/error_rate_theory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Values of the normal law's upper tail from its tables, to the digits given.
TEST(ErrorRateTheory, GaussianTailIsTheNormalLawsIntoItsFarTail)
{
    struct Case {
        double x, tail;
    };
    for (const Case c : {Case{0, 0.5}, Case{1, 0.158655253931457}, Case{3, 1.349898031630094e-3},
             Case{6, 9.865876450376981e-10}, Case{10, 7.619853024160527e-24}})
        EXPECT_NEAR(GaussianTail(c.x), c.tail, 1e-12 * c.tail) << "x = " << c.x;
}

// P as the experiment's noise rule gives it; then at the SNR that makes
// sigma = d_min / 6 the estimate is Q(3).
TEST(ErrorRateTheory, EachTargetAtTheSnrWhereDMinIsSixSigmas)
{
    struct Case {
        PartialResponseTarget target;
        double power;
    };
    for (const Case c : {Case{PartialResponseTarget::Pr4, 0.5},
             Case{PartialResponseTarget::Epr4, 1}, Case{PartialResponseTarget::E2pr4, 2.5}}) {
        EXPECT_DOUBLE_EQ(TargetSignalPower(c.target), c.power);
        const double variance = Target(c.target).dMin2 / 36;
        const double snrDb = 10 * std::log10(c.power / variance);
        EXPECT_NEAR(TheoreticalErrorRate(c.target, snrDb), 1.349898031630094e-3, 1e-12)
            << Target(c.target).caption;
        EXPECT_LT(TheoreticalErrorRate(c.target, snrDb + 1), 1.349898031630094e-3 / 2)
            << "falls with the SNR";
    }
}

}  // namespace
