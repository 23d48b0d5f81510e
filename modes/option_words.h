// option_words.h - a command line split into its options and their values,
// before any value is read.
//
//   const OptionEntry kOptions[] = {{"snr", nullptr, "DB", "..."}, ...};
//   std::string problem;
//   const std::optional<OptionWords> words = SplitOptionWords(argc, argv, kOptions, {}, problem);
//   if (const std::string* snr = words ? words->ValueOf("snr") : nullptr) ...
//
// Every option is given once, with one dash or two, its value as the next
// word or after '='. A value that is missing (also when the next word is
// one of the options with two dashes, as in `--output --render 3`), an
// unknown option (named as typed), an argument, an option given twice, a
// value given to a flag: each is a problem of one line, without the
// program's name or a hint, for the caller to word. A word the problem names
// is quoted as the shell would (desktop/quoted_name.h), so it stays one
// line whatever bytes it holds.
//
// The words are taken as the bytes argv holds: a file name that is not
// valid UTF-8 reaches open(2) exactly as typed. Options of another program
// (the toolkit's own: -platform, -display, ...) may be let through, each as
// "-name" and any value in words of their own; they are never ours to read.
//
// The desktop program's command line (command_line.h) and the error-rate
// reader of every program that measures error rates (error_rate_options.h)
// split their words here, so they take them alike. Plain C++, no Qt but the
// help text's layout.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct OptionEntry {
    const char* name;
    const char* shortName;  // nullptr: none
    const char* valueName;  // nullptr: a flag
    const char* help;
};

// Options that are let through, not read: with a value or flags.
struct ForeignOptions {
    std::span<const std::string_view> withValue;
    std::span<const std::string_view> flags;
};

struct OptionWords {
    // Ours, in the order given, each with its value ("" for a flag).
    std::vector<std::pair<const OptionEntry*, std::string>> ours;
    // argv[0] (or the fallback name), then every foreign option as "-name"
    // and its value, if any, in a word of its own.
    std::vector<std::string> foreign;

    bool Given(std::string_view name) const;
    // The value of an option given; null when it was not.
    const std::string* ValueOf(std::string_view name) const;
};

// Splits argv (argv[0] the program, or programName when there is none);
// empty with problem set on a mistake.
std::optional<OptionWords> SplitOptionWords(int argc, const char* const* argv,
    std::span<const OptionEntry> ours, const ForeignOptions& foreign, std::string_view programName,
    std::string& problem);

// The usage text: "Usage: PROGRAM [options]", the description, and every
// option with its help, laid out as QCommandLineParser lays it out.
std::string OptionsHelp(
    std::string_view programName, std::string_view description, std::span<const OptionEntry> ours);
