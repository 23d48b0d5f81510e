// error_rate_options.h - the options of an error-rate run, read the one
// way for every program that measures error rates: `eyediagram
// --error-rate ...` (command_line.h hands its words here) and a program
// that does nothing else (a cluster program: ReadErrorRateCommandLine).
//
//   --target T           pr4, epr4, e2pr4 (the default) or all: the three,
//                        each its curve, in the table's order
//   --snr DB             one SNR (-30 to 150 dB), or a sweep
//   --snr FROM:TO:STEP   FROM < TO, STEP > 0, at most kMostSweepPoints SNRs,
//                        each FROM + i STEP as its decimals write it (6.3,
//                        never 6.300000000000001: SweepSnrsDb)
//   --density D, --taps N  the Lorentzian channel and its equaliser
//                        (option_values.h); without them the ideal one
//   --jitter PCT, --seed N   as for the eye (option_values.h)
//   --bits B, --errors E     a point stops at E errors (default 100) or B
//                        bits (default 1e9), whichever comes first; whole
//                        numbers from 1, also written as 1e9
//   --threads N          worker threads (1 to 4096; default: every
//                        processor the program may run on)
//   --output FILE.csv    the CSV, or - for standard output (the default)
//   --plot FILE.png|FILE.svg   the points drawn, as the window draws them
//   --bathtub            at one SNR, the rate against the sampling phase,
//                        -0.5 to 0.5 bit periods in steps of 0.1
//
// --snr is needed. Every problem is one line without the program's name or
// a hint (option_words.h), for the caller to word; ReadErrorRateCommandLine
// words it as a program's usage error: "NAME: PROBLEM (see 'NAME --help')",
// status 2.
#pragma once

#include "error_rate/ordered_accumulator.h"
#include "main_window/simulation/targets.h"
#include "modes/option_words.h"
#include "signal_models/lorentzian_waveform.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// The bathtub's phases, in tenths of a bit period: -5 .. 5.
inline constexpr int kBathtubTenths = 5;

struct ErrorRateOptions {
    std::vector<PartialResponseTarget> targets{PartialResponseTarget::E2pr4};
    std::optional<LorentzianSettings> lorentzian;  // empty: the ideal channel
    double jitterPercent = 0;
    std::vector<double> snrsDb;  // lowest first; one for a bathtub
    bool bathtub = false;
    uint32_t seed = 1;
    error_rate::StopRule rule;  // 100 errors or 1e9 bits
    unsigned threads = 1;       // the reader makes it every processor unless given
    std::string output = "-";   // "-": standard output
    std::string plot;           // empty: none
};

// The options the reader reads, with their help, for a program of its own.
std::span<const OptionEntry> ErrorRateOptionTable();
// Those of them that only an error-rate run takes (--bits, --errors,
// --threads, --plot, --bathtub): the desktop program lists them beside its
// own, which it shares with the rest.
std::span<const OptionEntry> ErrorRateOnlyOptions();

// The options from words split with (at least) ErrorRateOptionTable();
// false with a one-line problem.
bool ReadErrorRateOptions(
    const OptionWords& words, ErrorRateOptions& options, std::string& problem);

// A program that measures error rates and does nothing else.
struct ErrorRateProgram {
    const char* name;         // "eyediagram-mpi": the messages' and the help's
    const char* version;      // "1.1.0"
    const char* description;  // the help's first line
};

struct ErrorRateCommandLine {
    // Set when the command line has been answered in full (--help,
    // --version, a usage error): the program exits with it.
    std::optional<int> exitStatus;
    ErrorRateOptions options;
};

// The whole command line of such a program: --help (-h), --version (-v),
// and ErrorRateOptionTable(). Help and version go to out, a usage error to
// err, one line, status 2.
ErrorRateCommandLine ReadErrorRateCommandLine(int argc, const char* const* argv,
    const ErrorRateProgram& program, std::ostream& out, std::ostream& err);
