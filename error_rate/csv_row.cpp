// csv_row.cpp - the error-rate CSV's header and lines.
#include "error_rate/csv_row.h"

#include "error_rate/clopper_pearson.h"

#include <cassert>
#include <charconv>
#include <system_error>

namespace error_rate {

namespace {

// Room for any double or 64-bit integer as written here.
constexpr size_t kNumberChars = 32;

// Leaves a comma after every value, the last included; FormatErrorRateRow relies on that when it
// ends the line.
template <typename... Format> void Append(std::string& line, auto value, Format... format)
{
    char text[kNumberChars];
    const auto [end, failure] = std::to_chars(text, text + sizeof text, value, format...);
    assert(failure == std::errc());
    (void)failure;
    // to_chars writes no terminating zero, so end alone bounds the text.
    line.append(text, end);
    line += ',';
}

void AppendShortest(std::string& line, double value)
{
    // -0.0 compares equal to 0, so it is replaced by +0.0; to_chars would keep its sign.
    Append(line, value == 0 ? 0.0 : value);
}

void AppendRate(std::string& line, double value)
{
    Append(line, value, std::chars_format::scientific, 6);
}

// Called only from an assert, so a build with NDEBUG leaves it without a caller.
[[maybe_unused]] bool IsPlainField(const std::string& field)
{
    return field.find_first_of(",\"\r\n") == std::string::npos;
}

}  // namespace

void SetMeasured(ErrorRateRow& row, uint64_t bits, uint64_t errors)
{
    assert(bits > 0 && errors <= bits);
    row.bits = bits;
    row.errors = errors;
    // 3 errors in 65536 bits give 4.57763671875e-05, written later as 4.577637e-05.
    row.ber = static_cast<double>(errors) / static_cast<double>(bits);
    const RateInterval interval = ClopperPearson(errors, bits);
    row.berLow = interval.low;
    row.berHigh = interval.high;
}

std::string ErrorRateCsvHeader()
{
    return "target,channel,density,taps,jitter_pct,snr_db,phase,bits,errors,ber,ber_low,ber_high\n";
}

std::string FormatErrorRateRow(const ErrorRateRow& row)
{
    // Both names go in unquoted, so a comma in one would shift all later columns.
    assert(IsPlainField(row.target) && IsPlainField(row.channel));
    std::string line;
    line.reserve(160);
    line += row.target;
    line += ',';
    line += row.channel;
    line += ',';
    // From here the order of calls must match the header's columns.
    AppendShortest(line, row.density);
    Append(line, row.taps);
    AppendShortest(line, row.jitterPct);
    AppendShortest(line, row.snrDb);
    AppendShortest(line, row.phase);
    Append(line, row.bits);
    Append(line, row.errors);
    AppendRate(line, row.ber);
    AppendRate(line, row.berLow);
    AppendRate(line, row.berHigh);
    // Overwrites the comma left after berHigh.
    line.back() = '\n';
    return line;
}

}  // namespace error_rate
