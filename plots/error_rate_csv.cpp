// error_rate_csv.cpp - the CSV lines of the points.
#include "plots/error_rate_csv.h"

#include <cinttypes>
#include <cstdio>

std::string ErrorRateCsvLine(const ErrorRatePoint& point)
{
    const std::string_view target = Target(point.target).name;
    const std::string_view channel = ChannelName(point.channel);
    char line[320];
    std::snprintf(line, sizeof line,
        "%.*s,%.*s,%g,%d,%g,%g,%g,%" PRIu64 ",%" PRIu64 ",%.9g,%.9g,%.9g\n",
        static_cast<int>(target.size()), target.data(), static_cast<int>(channel.size()),
        channel.data(), point.density, point.taps, point.jitterPct, point.snrDb, point.phase,
        point.bits, point.errors, point.ber, point.berLow, point.berHigh);
    return line;
}

std::string ErrorRateCsv(std::span<const ErrorRatePoint> points)
{
    std::string text = kErrorRateCsvHeader;
    for (const ErrorRatePoint& point : points)
        text += ErrorRateCsvLine(point);
    return text;
}
