// error_rate_csv.h - an experiment's points as CSV text, for other programs
// to read.
//
// A header line
//   target,channel,density,taps,jitter_pct,snr_db,phase,bits,errors,ber,ber_low,ber_high
// and then one line per point: the target and channel as the command line
// and ChannelName spell them ("e2pr4", "ideal"), the settings as short as
// they print (%g), the counts as integers and the three rates with nine
// significant digits. Every line ends in '\n'.
#pragma once

#include "plots/error_rate_point.h"

#include <span>
#include <string>

inline constexpr const char* kErrorRateCsvHeader
    = "target,channel,density,taps,jitter_pct,snr_db,phase,bits,errors,ber,ber_low,ber_high\n";

// One point's line.
std::string ErrorRateCsvLine(const ErrorRatePoint& point);

// The header and every point's line, in the order given.
std::string ErrorRateCsv(std::span<const ErrorRatePoint> points);
