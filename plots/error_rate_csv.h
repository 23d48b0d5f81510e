// error_rate_csv.h - an experiment's points as CSV text, for other programs
// to read.
//
// A header line
//   target,channel,density,taps,jitter_pct,snr_db,phase,bits,errors,ber,ber_low,ber_high
// and then one line per point, each written by the experiment's own
// formatter (error_rate/csv_row.h): the target and channel as the command
// line and ChannelName spell them ("e2pr4", "ideal"), the settings in the
// shortest form that reads back as the same number, the counts as integers
// and the three rates as %.6e. The window's "Export CSV...", --error-rate's
// output and any other program that writes these points therefore write the
// same bytes for the same points. Every line ends in '\n'.
#pragma once

#include "error_rate/csv_row.h"
#include "plots/error_rate_point.h"

#include <span>
#include <string>

// The point as the formatter's row.
error_rate::ErrorRateRow ErrorRateRowOf(const ErrorRatePoint& point);

// One point's line.
std::string ErrorRateCsvLine(const ErrorRatePoint& point);

// The header and every point's line, in the order given.
std::string ErrorRateCsv(std::span<const ErrorRatePoint> points);
