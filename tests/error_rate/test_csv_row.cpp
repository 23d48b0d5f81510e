// The error-rate CSV: its header, and lines in the documented formats
// (shortest round-trip settings, integer counts, rates as %.6e).
#include "error_rate/csv_row.h"

#include "error_rate/clopper_pearson.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace error_rate;

TEST(ErrorRateCsv, HeaderNamesTheColumns)
{
    // The comparison is of the whole string, so column order and the closing newline are both
    // fixed.
    EXPECT_EQ(ErrorRateCsvHeader(),
        "target,channel,density,taps,jitter_pct,snr_db,phase,bits,errors,ber,ber_low,ber_high\n");
}

TEST(ErrorRateCsv, RowsWriteEachFieldInItsFormat)
{
    // The second row's rate is 6553 / 65536 = 0.0999908447265625, cut to 9.999084e-02, while its
    // low bound 0.09770499999 rounds up to 9.770500e-02. The third row's phase of -0.0 must come
    // out as 0, without a sign.
    const struct {
        ErrorRateRow row;
        const char* line;
    } cases[] = {
        {{"e2pr4", "ideal", 0, 0, 0, 12, 0, 1'000'013'824, 0, 0, 0, 3.688879e-9},
            "e2pr4,ideal,0,0,0,12,0,1000013824,0,0.000000e+00,0.000000e+00,3.688879e-09\n"},
        {{"pr4", "lorentzian", 2.5, 21, 5, 6.3, -0.1, 65536, 6553, 0.0999908447265625,
             0.09770499999, 0.10232},
            "pr4,lorentzian,2.5,21,5,6.3,-0.1,65536,6553,9.999084e-02,9.770500e-02,1.023200e-01\n"},
        {{"epr4", "lorentzian", 4, 31, 12.5, -3, -0.0, 131072, 131072, 1, 0.9999718, 1},
            "epr4,lorentzian,4,31,12.5,-3,0,131072,131072,1.000000e+00,9.999718e-01,1.000000e+"
            "00\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatErrorRateRow(c.row), c.line);
}

TEST(ErrorRateCsv, SetMeasuredFillsTheRateAndItsInterval)
{
    ErrorRateRow row{"pr4", "ideal", 0, 0, 0, 8, 0};
    // Bits come before errors here, the reverse of ClopperPearson's order.
    SetMeasured(row, 2'000'000, 150);
    const RateInterval ci = ClopperPearson(150, 2'000'000);
    EXPECT_EQ(row.bits, 2'000'000u);
    EXPECT_EQ(row.errors, 150u);
    // Exact equality holds because 150 and 2,000,000 are exact doubles, so one division rounds to
    // the same double as the literal.
    EXPECT_EQ(row.ber, 7.5e-5);
    EXPECT_EQ(row.berLow, ci.low);
    EXPECT_EQ(row.berHigh, ci.high);
    char rates[80];
    // Three rates of 12 characters, two commas, the newline and the terminator take 40 of the 80
    // bytes.
    std::snprintf(rates, sizeof rates, "%.6e,%.6e,%.6e\n", row.ber, ci.low, ci.high);
    EXPECT_EQ(FormatErrorRateRow(row), std::string("pr4,ideal,0,0,0,8,0,2000000,150,") + rates);
}

}  // namespace
