// option_values.h - the values of the options that the desktop program's
// command line and the error-rate reader share, read alike.
//
// Each reader takes the words (option_words.h) and, when its option was
// given, reads its value into the field; false with a one-line problem
// ("--jitter takes a percentage of a bit period, 0 to 50, not 'x'") for
// the caller to word, the value quoted as the shell would. Not given, the
// field is left as it was.
//
//   FiniteNumber("2.5") == 2.5; FiniteNumber("nan"), FiniteNumber("2x"): empty
//   BadValue("taps", "an odd number", "4") == "--taps takes an odd number, not '4'"
#pragma once

#include "modes/option_words.h"
#include "signal_models/lorentzian_waveform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text as one finite number in full (from_chars's form, no locale).
std::optional<double> FiniteNumber(std::string_view text);
// The text as a whole number in full (digits only).
std::optional<uint64_t> WholeNumber(std::string_view text);
// ASCII letters lowered, so that "EPR4" names epr4.
std::string Lowered(std::string text);

// "--OPTION takes EXPECTED, not 'VALUE'".
std::string BadValue(std::string_view option, std::string_view expected, std::string_view value);

// --jitter PCT: 0 to 50.
bool ReadJitter(const OptionWords& words, double& percent, std::string& problem);
// --seed N: 0 to 4294967295.
bool ReadSeed(const OptionWords& words, std::optional<uint32_t>& seed, std::string& problem);
// --density D (0.5 to 5) and --taps N (odd, 3 to 63, only with --density):
// the Lorentzian channel, its taps kDefaultEqualiserTaps unless given.
bool ReadChannel(
    const OptionWords& words, std::optional<LorentzianSettings>& channel, std::string& problem);
