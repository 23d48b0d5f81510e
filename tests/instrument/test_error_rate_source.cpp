// The sweep: its SNRs, each its own multiple of the step from FROM, TO among
// them when the steps reach it; and the sweeps that cannot be measured.
#include "instrument/error_rate_source.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ErrorRateSweep, TheSnrsRunFromFromInStepsUpToTo)
{
    struct Case {
        ErrorRateSweep sweep;
        size_t count;
        double last;
    };
    for (const Case& c :
        {Case{{6, 16, 1}, 11, 16}, Case{{6, 16, 0.1}, 101, 16}, Case{{6, 16, 3}, 4, 15},
            Case{{-2.5, 2.5, 2.5}, 3, 2.5}, Case{{0, 199, 1}, 200, 199}}) {
        ASSERT_EQ(SweepProblem(c.sweep), "");
        const std::vector<double> snrs = SweepSnrsDb(c.sweep);
        ASSERT_EQ(snrs.size(), c.count) << c.sweep.stepDb;
        EXPECT_EQ(snrs.front(), c.sweep.fromDb);
        EXPECT_NEAR(snrs.back(), c.last, 1e-12);
        for (size_t i = 1; i < snrs.size(); ++i)
            EXPECT_NEAR(snrs[i] - snrs[i - 1], c.sweep.stepDb, 1e-12);
    }
}

TEST(ErrorRateSweep, OneLineSaysWhyASweepCannotBeMeasured)
{
    struct Case {
        ErrorRateSweep sweep;
        const char* problem;
    };
    for (const Case& c :
        {Case{{16, 6, 1}, "From must be below To."}, Case{{6, 6, 1}, "From must be below To."},
            Case{{6, 16, 0}, "Step must be above 0 dB."},
            Case{{6, 16, -1}, "Step must be above 0 dB."},
            Case{{0, 200, 1}, "201 SNRs are too many: at most 200."},
            Case{{0, NAN, 1}, "The SNRs must be numbers."}})
        EXPECT_EQ(SweepProblem(c.sweep), c.problem)
            << c.sweep.fromDb << ":" << c.sweep.toDb << ":" << c.sweep.stepDb;
}

}  // namespace
