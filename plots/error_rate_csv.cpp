// error_rate_csv.cpp - the points handed to the experiment's formatter.
#include "plots/error_rate_csv.h"

error_rate::ErrorRateRow ErrorRateRowOf(const ErrorRatePoint& point)
{
    // The two enums become strings the row owns; the numbers pass through as stored, so ber is not
    // worked out again from errors and bits.
    return {.target = std::string(Target(point.target).name),
        .channel = std::string(ChannelName(point.channel)),
        .density = point.density,
        .taps = point.taps,
        .jitterPct = point.jitterPct,
        .snrDb = point.snrDb,
        .phase = point.phase,
        .bits = point.bits,
        .errors = point.errors,
        .ber = point.ber,
        .berLow = point.berLow,
        .berHigh = point.berHigh};
}

std::string ErrorRateCsvLine(const ErrorRatePoint& point)
{
    return error_rate::FormatErrorRateRow(ErrorRateRowOf(point));
}

std::string ErrorRateCsv(std::span<const ErrorRatePoint> points)
{
    // No points gives the header alone. Lines are joined without a separator, since each brings
    // its own '\n'.
    std::string text = error_rate::ErrorRateCsvHeader();
    for (const ErrorRatePoint& point : points)
        text += ErrorRateCsvLine(point);
    return text;
}
