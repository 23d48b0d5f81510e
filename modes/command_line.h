// command_line.h - the program's command line.
//
//   eyediagram [options]
//
// With no arguments the program opens its window and does exactly what it
// always did. The words are read as the bytes argv holds, so a file name
// that is not valid UTF-8 is used as it was typed. The toolkit's options
// (-platform, -display, -style, ...) are accepted and handed on in
// toolkitArguments, each as "-name" and its value in a word of its own,
// for the QApplication made later. Parsing needs no display and no
// application object, so --help, --version and a mistyped option work on a
// machine without one.
//
// The options, what each does and the exit statuses are listed in
// docs/design.md and the man page (packaging/eyediagram.1).
//
// Every option may be given once, with one dash or two, its value as the
// next word or after '='. A value that is missing (also when the next word
// is one of the options, as in `--output --render 3`), a value the option
// does not take, an unknown option (named as typed), an argument, an option
// given twice, and options that ask for two things at once (any two of
// --render, --eye-opening, --export-waveform and --error-rate, any of them
// with --frame-rate) are each one line on
// standard error that ends in a hint; exit status 2 (kExitUsage). A word
// the line names is quoted as the shell would (desktop/quoted_name.h), so
// the line stays one line whatever bytes the word holds. The words are
// split as option_words.h splits them.
//
// --error-rate hands the words to the error-rate reader
// (error_rate_options.h), which every program that measures error rates
// shares; its own options (--bits, --errors, --threads, --plot, --bathtub,
// --target all and an SNR sweep FROM:TO:STEP) are a usage error without
// it, and the picture's (--palette, --view) with it.
#pragma once

#include "main_window/simulation/targets.h"
#include "modes/error_rate_options.h"
#include "modes/exit_status.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What the command line asks of the program besides opening the window.
struct ProgramOptions {
    double frameRate = 0;         // frames a second; 0: as fast as possible
    std::optional<double> snrDb;  // empty: no noise
    std::string paletteFile;      // empty: none
    int renderFrames = 0;         // 0: no render
    std::string outputFile;
    bool eyeOpening = false;

    // The partial-response tools (instrument/instrument.h).
    PartialResponseTarget target = PartialResponseTarget::E2pr4;
    double jitterPercent = 0;      // 0: none
    bool densityView = false;      // false: the persistence view
    std::optional<uint32_t> seed;  // empty: the program's own start
    std::string exportWaveform;    // empty: none; "-": standard output
    // The Lorentzian channel at this density; empty: the ideal target.
    std::optional<double> density;
    std::optional<int> taps;  // empty: the equaliser's default
    // --error-rate: the run without a window it asks for, and the options
    // above then left at their defaults.
    std::optional<ErrorRateOptions> errorRate;
};

struct ParsedCommandLine {
    // Set when the command line has been answered in full (help, version or
    // a usage error): the program exits with this status without a window.
    std::optional<int> exitStatus;
    ProgramOptions options;
    // argv[0] and the toolkit's options, for the Qt application.
    std::vector<std::string> toolkitArguments;
};

// Parses argv (argv[0] is the program). Writes help and version to out,
// usage errors to err.
ParsedCommandLine ParseCommandLine(
    int argc, const char* const* argv, std::ostream& out, std::ostream& err);
