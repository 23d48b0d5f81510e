// The experiment's CSV: the header, and a line per point as the columns
// define it (names spelled as the command line spells them, counts past
// 32 bits, rates in nine significant digits).
#include "plots/error_rate_csv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ErrorRateCsv, HeaderThenOneLinePerPointInOrder)
{
    const std::vector<ErrorRatePoint> points = {
        {.target = PartialResponseTarget::Pr4,
            .snrDb = 6,
            .bits = 2000,
            .errors = 100,
            .ber = 0.05,
            .berLow = 0.0408,
            .berHigh = 0.06},
        {.target = PartialResponseTarget::E2pr4,
            .channel = ErrorRateChannel::Lorentzian,
            .density = 2.5,
            .taps = 21,
            .jitterPct = 5,
            .snrDb = 12.5,
            .phase = -0.3,
            .bits = 10'000'000'000,
            .errors = 0,
            .ber = 0,
            .berLow = 0,
            .berHigh = 3.68887945e-10},
    };
    EXPECT_EQ(ErrorRateCsv(points),
        "target,channel,density,taps,jitter_pct,snr_db,phase,bits,errors,ber,ber_low,ber_high\n"
        "pr4,ideal,0,0,0,6,0,2000,100,0.05,0.0408,0.06\n"
        "e2pr4,lorentzian,2.5,21,5,12.5,-0.3,10000000000,0,0,0,3.68887945e-10\n");
    EXPECT_EQ(ErrorRateCsvLine(points[0]), "pr4,ideal,0,0,0,6,0,2000,100,0.05,0.0408,0.06\n");
    EXPECT_EQ(ErrorRateCsv({}), kErrorRateCsvHeader);
}

}  // namespace
