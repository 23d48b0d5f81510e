// measured_point.h - a point of the channel experiment as the plots and
// the CSV show it, and the caption of the channel it was measured on.
//
//   const ErrorRatePoint shown = MeasuredPoint(point, result.bits, result.errors);
//   ChannelCaption(point.channel) == "Lorentzian channel, PW50/T = 2.5, 21 taps"
//
// The rate is errors / bits and its 95 % Clopper-Pearson interval, filled
// in by the engine's row (error_rate/csv_row.h's SetMeasured), so the point
// drawn and the line written carry the same numbers. The phase is the
// point's tenths of a bit period as the double its decimals write (-0.3).
// On the ideal channel density and taps are 0.
//
// Plain C++, no Qt.
#pragma once

#include "channel_experiment/experiment_point.h"
#include "plots/error_rate_point.h"

#include <cstdint>
#include <string>

// bits > 0, errors <= bits.
ErrorRatePoint MeasuredPoint(const ExperimentPoint& point, uint64_t bits, uint64_t errors);

// "Ideal channel" or "Lorentzian channel, PW50/T = 2.5, 21 taps", then
// ", jitter 5 %" when there is jitter: the target is each curve's own.
std::string ChannelCaption(const ExperimentChannel& channel);
