// csv_row.h - one measured point as a line of the error-rate CSV.
//
// The header and every line end with '\n'; the columns are
//     target,channel,density,taps,jitter_pct,snr_db,phase,bits,errors,ber,ber_low,ber_high
// Numbers are written by std::to_chars, which ignores the locale:
// - density, jitter_pct, snr_db and phase in the shortest form that reads
//   back as the same double ("2.5", "-0.1", "16"; -0 is written as 0), so
//   give the value meant (a sweep's 6.3 computed as 6 + 3 * 0.1 would show
//   as 6.300000000000001);
// - taps, bits and errors as integers;
// - ber, ber_low and ber_high in scientific notation with 6 significant
//   digits, as printf's %.6e ("1.234560e-05", "0.000000e+00").
//
//     ErrorRateRow row{"e2pr4", "ideal", 0, 0, 0, 12, 0};
//     SetMeasured(row, result.bits, result.errors);
//     out << ErrorRateCsvHeader() << FormatErrorRateRow(row);
//
// Plain C++, no Qt.
#pragma once

#include <cstdint>
#include <string>

namespace error_rate {

struct ErrorRateRow {
    std::string target;   // pr4, epr4, e2pr4
    std::string channel;  // ideal, lorentzian
    double density = 0;
    int taps = 0;
    double jitterPct = 0;
    double snrDb = 0;
    double phase = 0;
    uint64_t bits = 0;
    uint64_t errors = 0;
    double ber = 0;
    double berLow = 0;
    double berHigh = 1;
};

// bits, errors, their rate and its 95 % Clopper-Pearson interval
// (clopper_pearson.h); bits > 0, errors <= bits.
void SetMeasured(ErrorRateRow& row, uint64_t bits, uint64_t errors);

std::string ErrorRateCsvHeader();

// target and channel hold no comma, quote or line break.
std::string FormatErrorRateRow(const ErrorRateRow& row);

}  // namespace error_rate
