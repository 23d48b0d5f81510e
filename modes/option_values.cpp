// option_values.cpp - the shared values; see option_values.h.
#include "modes/option_values.h"

#include "desktop/quoted_name.h"
#include "signal_models/equaliser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

// The whole text must be consumed, so "2x" fails on stop != end, and so does empty text, where
// from_chars finds no number. It does accept "nan" and "inf", which is why isfinite is asked as
// well.
std::optional<double> FiniteNumber(std::string_view text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<uint64_t> WholeNumber(std::string_view text)
{
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    // An unsigned target takes no sign, so "-1" is refused here instead of wrapping, and a number
    // above 64 bits comes back as a failure.
    if (failure != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::string Lowered(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char holding a byte above 127 may have.
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string BadValue(std::string_view option, std::string_view expected, std::string_view value)
{
    return "--" + std::string(option) + " takes " + std::string(expected) + ", not "
        + QuotedName(value);
}

bool ReadJitter(const OptionWords& words, double& percent, std::string& problem)
{
    const std::string* text = words.ValueOf("jitter");
    if (!text)
        return true;
    const std::optional<double> value = FiniteNumber(*text);
    if (!value || *value < 0 || *value > 50) {
        problem = BadValue("jitter", "a percentage of a bit period, 0 to 50", *text);
        return false;
    }
    percent = *value;
    return true;
}

bool ReadSeed(const OptionWords& words, std::optional<uint32_t>& seed, std::string& problem)
{
    const std::string* text = words.ValueOf("seed");
    if (!text)
        return true;
    const std::optional<uint64_t> value = WholeNumber(*text);
    // Read in 64 bits so that 4294967296 is seen and refused; the narrowing cast below would
    // otherwise turn it into 0.
    if (!value || *value > 0xFFFFFFFFull) {
        problem = BadValue("seed", "a whole number from 0 to 4294967295", *text);
        return false;
    }
    seed = static_cast<uint32_t>(*value);
    return true;
}

bool ReadChannel(
    const OptionWords& words, std::optional<LorentzianSettings>& channel, std::string& problem)
{
    // Both values stay in locals until each has passed, so a bad --taps after a good --density
    // leaves channel untouched.
    std::optional<double> density;
    if (const std::string* text = words.ValueOf("density")) {
        density = FiniteNumber(*text);
        if (!density || *density < kLowestDensity || *density > kHighestDensity) {
            problem = BadValue("density", "a density PW50/T from 0.5 to 5", *text);
            return false;
        }
    }
    int taps = kDefaultEqualiserTaps;
    if (const std::string* text = words.ValueOf("taps")) {
        const std::optional<uint64_t> value = WholeNumber(*text);
        if (!value || *value < kLeastOfferedTaps || *value > kMaxEqualiserTaps || *value % 2 == 0) {
            problem = BadValue("taps", "an odd number of taps from 3 to 63", *text);
            return false;
        }
        // Asked after the value's own check: "--taps 4" alone is reported as a bad number, "--taps
        // 5" alone as lacking --density.
        if (!density) {
            problem = "--taps goes with --density";
            return false;
        }
        taps = static_cast<int>(*value);
    }
    if (density)
        channel = LorentzianSettings{*density, taps};
    return true;
}
