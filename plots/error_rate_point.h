// error_rate_point.h - one measured point of a bit-error-rate experiment, as
// the experiment produces it and the plots and the CSV show it.
//
// A point is one target on one channel at one SNR (and, for a bathtub, one
// sampling phase): how many bits were detected, how many of them wrongly,
// the rate and its 95 % Clopper-Pearson interval. The interval is computed
// where the point is measured; the plots only draw it. A point with no
// errors has ber and berLow 0 and a positive berHigh.
//
// Plain C++, no Qt, so that the experiment can fill it in.
#pragma once

#include "main_window/simulation/targets.h"

#include <cstdint>
#include <string_view>

enum class ErrorRateChannel {
    Ideal,      // the target's values at the sampling instants, plus noise
    Lorentzian  // the recording channel at a density, through its equaliser
};

// As the CSV spells it.
constexpr std::string_view ChannelName(ErrorRateChannel channel)
{
    return channel == ErrorRateChannel::Ideal ? "ideal" : "lorentzian";
}

struct ErrorRatePoint {
    PartialResponseTarget target = PartialResponseTarget::E2pr4;
    ErrorRateChannel channel = ErrorRateChannel::Ideal;
    double density = 0;    // user bit density; 0 on the ideal channel
    int taps = 0;          // the equaliser's; 0 on the ideal channel
    double jitterPct = 0;  // per cent of a bit period
    double snrDb = 0;
    double phase = 0;  // sampling phase in bit periods: the bathtub's abscissa
    uint64_t bits = 0;
    uint64_t errors = 0;
    double ber = 0;  // errors / bits
    double berLow = 0;
    double berHigh = 0;
};
