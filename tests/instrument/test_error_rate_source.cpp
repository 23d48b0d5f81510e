// The sweep: its SNRs, each its own multiple of the step from FROM, TO among
// them when the steps reach it, each the double its decimals read as; and the
// sweeps that cannot be measured.
#include "instrument/error_rate_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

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

// 6 + 3 * 0.1 is 6.300000000000001 in doubles; the sweep's SNR is 6.3 as
// the text "6.3" reads, so that the CSV and the plot show it so.
TEST(ErrorRateSweep, EachSnrIsTheNumberItsDecimalsWrite)
{
    struct Case {
        ErrorRateSweep sweep;
        std::vector<const char*> snrs;
    };
    const Case cases[] = {
        {{6, 7, 0.1}, {"6", "6.1", "6.2", "6.3", "6.4", "6.5", "6.6", "6.7", "6.8", "6.9", "7"}},
        {{-3, -2, 0.25}, {"-3", "-2.75", "-2.5", "-2.25", "-2"}},
        {{0.05, 0.4, 0.1}, {"0.05", "0.15", "0.25", "0.35"}},
        {{10, 10.3, 0.01}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> snrs = SweepSnrsDb(c.sweep);
        if (c.snrs.empty()) {
            ASSERT_EQ(snrs.size(), 31u);
            for (size_t i = 0; i < snrs.size(); ++i)
                EXPECT_EQ(snrs[i],
                    std::strtod(
                        ("10." + std::string(i < 10 ? "0" : "") + std::to_string(i)).c_str(),
                        nullptr))
                    << i;
            continue;
        }
        ASSERT_EQ(snrs.size(), c.snrs.size());
        for (size_t i = 0; i < snrs.size(); ++i)
            EXPECT_EQ(snrs[i], std::strtod(c.snrs[i], nullptr)) << c.snrs[i];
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
