// The plots' CSV: the header, and a line per point written by the
// experiment's one formatter (names spelled as the command line spells
// them, counts past 32 bits, rates as %.6e).
#include "plots/error_rate_csv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::vector<ErrorRatePoint> kPoints = {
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

TEST(ErrorRateCsv, HeaderThenOneLinePerPointInOrder)
{
    EXPECT_EQ(ErrorRateCsv(kPoints),
        "target,channel,density,taps,jitter_pct,snr_db,phase,bits,errors,ber,ber_low,ber_high\n"
        "pr4,ideal,0,0,0,6,0,2000,100,5.000000e-02,4.080000e-02,6.000000e-02\n"
        "e2pr4,lorentzian,2.5,21,5,12.5,-0.3,10000000000,0,0.000000e+00,0.000000e+00,3.688879e-"
        "10\n");
    EXPECT_EQ(ErrorRateCsv({}), error_rate::ErrorRateCsvHeader());
}

// The window's export and the command line's output are the same bytes:
// both are the engine's row for the point.
TEST(ErrorRateCsv, EachLineIsTheEnginesRowForThePoint)
{
    const error_rate::ErrorRateRow row = {.target = "e2pr4",
        .channel = "lorentzian",
        .density = 2.5,
        .taps = 21,
        .jitterPct = 5,
        .snrDb = 12.5,
        .phase = -0.3,
        .bits = 10'000'000'000,
        .errors = 0,
        .ber = 0,
        .berLow = 0,
        .berHigh = 3.68887945e-10};
    EXPECT_EQ(ErrorRateCsvLine(kPoints[1]), error_rate::FormatErrorRateRow(row));
}

}  // namespace
