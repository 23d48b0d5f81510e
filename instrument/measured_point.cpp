// measured_point.cpp - the point's settings, its counts and its interval.
#include "instrument/measured_point.h"

#include "error_rate/csv_row.h"

#include <cstdio>

// Turns one point of the experiment and its counts into the record that is shown, and words the
// channel's caption. Both functions take an empty lorentzian as the ideal channel, and neither
// keeps state between calls.
ErrorRatePoint MeasuredPoint(const ExperimentPoint& point, uint64_t bits, uint64_t errors)
{
    const ExperimentChannel& channel = point.channel;
    // The divisor is 10.0 so that the phase keeps its fraction: -3 tenths become -0.3, where an
    // integer division would give 0.
    ErrorRatePoint shown{.target = channel.target,
        .channel = channel.lorentzian ? ErrorRateChannel::Lorentzian : ErrorRateChannel::Ideal,
        .density = channel.lorentzian ? channel.lorentzian->density : 0,
        .taps = channel.lorentzian ? channel.lorentzian->taps : 0,
        .jitterPct = channel.jitterPercent,
        .snrDb = point.snrDb,
        .phase = point.phaseTenths / 10.0};
    error_rate::ErrorRateRow row;
    error_rate::SetMeasured(row, bits, errors);
    shown.bits = row.bits;
    shown.errors = row.errors;
    shown.ber = row.ber;
    shown.berLow = row.berLow;
    shown.berHigh = row.berHigh;
    return shown;
}

std::string ChannelCaption(const ExperimentChannel& channel)
{
    char caption[128];
    if (channel.lorentzian)
        std::snprintf(caption, sizeof caption, "Lorentzian channel, PW50/T = %g, %d taps",
            channel.lorentzian->density, channel.lorentzian->taps);
    else
        std::snprintf(caption, sizeof caption, "Ideal channel");
    // The text is copied out here because the jitter suffix below overwrites the same buffer.
    std::string text = caption;
    if (channel.jitterPercent > 0) {
        std::snprintf(caption, sizeof caption, ", jitter %g %%", channel.jitterPercent);
        text += caption;
    }
    return text;
}
