// error_rate_options.cpp - reading an error-rate run's options; see
// error_rate_options.h.
#include "modes/error_rate_options.h"

#include "desktop/quoted_name.h"
#include "error_rate/experiment.h"
#include "instrument/error_rate_source.h"
#include "modes/exit_status.h"
#include "modes/option_values.h"
#include "plots/error_rate_files.h"
#include "signal_models/noise.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Turns the split command-line words of an error-rate run into an ErrorRateOptions, or into one
// line that says what is wrong. ReadErrorRateOptions runs the readers one after another and stops
// at the first that fails; each looks up its own options by name and writes to the options and
// problem they share. Only --snr must be given, the others fall back on a default.
// ReadErrorRateCommandLine wraps this for a program of its own: it splits the words, answers help
// and version, and only then reads the rest.
constexpr unsigned kMostThreads = 4096;
// Counts beyond any run: 1e18 bits are thirty years at a terabit a second.
constexpr double kMostCount = 1e18;

// The order matters: ErrorRateOnlyOptions hands out the tail of this table, so an option shared
// with other runs belongs before --bits, and adding one there means raising kFirstOnlyOption. A
// null third field marks an option that takes no value, as --bathtub does.
constexpr OptionEntry kErrorRateOptions[] = {
    {"target", nullptr, "T",
        "The partial-response target: pr4, epr4, e2pr4 (the default) or all, the three each "
        "its curve."},
    {"snr", nullptr, "DB",
        "The signal-to-noise ratio in dB (-30 to 150), or a sweep FROM:TO:STEP (at most 200 "
        "SNRs)."},
    {"density", nullptr, "D",
        "The Lorentzian channel at the density PW50/T = D (0.5 to 5), equalised to the target, "
        "instead of the ideal target."},
    {"taps", nullptr, "N",
        "The equaliser of the Lorentzian channel has N taps, an odd number from 3 to 63 (21 by "
        "default); only with --density."},
    {"jitter", nullptr, "PCT",
        "Move every transition by a random time, its standard deviation PCT % of a bit period "
        "(0 to 50)."},
    {"seed", nullptr, "N", "Key every block's random streams by N (0 to 4294967295) instead of 1."},
    {"output", nullptr, "FILE.csv",
        "Write the points as CSV to this file, or - for standard output (the default)."},
    {"bits", nullptr, "B",
        "A point stops at B bits (1e9 by default), or sooner at the errors of --errors."},
    {"errors", nullptr, "E",
        "A point stops at E bit errors (100 by default), or sooner at the bits of --bits."},
    {"threads", nullptr, "N",
        "Measure on N worker threads (1 to 4096; by default one a processor the program may "
        "run on); the results are the same for any N."},
    {"plot", nullptr, "FILE.png",
        "Draw the points (with the theory on the ideal channel) into a PNG or SVG file."},
    {"bathtub", nullptr, nullptr,
        "At one SNR, measure the rate against the sampling phase, -0.5 to 0.5 bit periods in "
        "steps of 0.1, the equaliser as designed at phase 0."},
};
// An index from 0: target is 0, output is 6 and bits is 7, which leaves the five entries from
// --bits to --bathtub.
constexpr size_t kFirstOnlyOption = 7;  // --bits: the rest only an error-rate run takes

constexpr OptionEntry kProgramOptions[] = {
    {"help", "h", nullptr, "Show this help and exit."},
    {"version", "v", nullptr, "Show the program's version and exit."},
};

// Without --target the list in options stays as it came, which is E2pr4 alone for a fresh
// ErrorRateOptions.
bool ReadTargets(const OptionWords& words, ErrorRateOptions& options, std::string& problem)
{
    const std::string* text = words.ValueOf("target");
    if (!text)
        return true;
    // Lowered for the lookup only, so EPR4 finds epr4; the message below quotes the text as it was
    // typed.
    const std::string name = Lowered(*text);
    if (name == "all") {
        // The list starts out holding the default target, which would be measured twice if the
        // three were added to it.
        options.targets.clear();
        for (const TargetInfo& info : Targets())
            options.targets.push_back(info.target);
        return true;
    }
    const std::optional<PartialResponseTarget> target = FindTarget(name);
    if (!target) {
        problem = BadValue("target", "pr4, epr4, e2pr4 or all", *text);
        return false;
    }
    options.targets = {*target};
    return true;
}

// Both ends are in range. A single SNR and a sweep's FROM and TO go through this same test.
bool InSnrRange(double snr)
{
    return snr >= kLowestSnrDb && snr <= kHighestSnrDb;
}

// The three numbers of FROM:TO:STEP; false unless the text is just them.
bool SplitSweep(std::string_view text, double (&numbers)[3])
{
    for (double& number : numbers) {
        // The first two numbers end at the next colon, the last takes all that is left. With
        // "6:16:1" the text shrinks to "16:1", then to "1". In "6:16:1:2" the last piece is "1:2",
        // which goes to FiniteNumber whole rather than losing its tail unnoticed.
        const size_t colon = &number == &numbers[2] ? text.size() : text.find(':');
        if (colon == std::string_view::npos)
            return false;
        const std::optional<double> value = FiniteNumber(text.substr(0, colon));
        if (!value)
            return false;
        number = *value;
        // The last number has no colon after it, so colon + 1 would be one past the end, and
        // remove_prefix must not be given more than the size.
        text.remove_prefix(std::min(colon + 1, text.size()));
    }
    return true;
}

// FROM:TO:STEP into the sweep's SNRs.
bool ReadSweep(const std::string& text, ErrorRateOptions& options, std::string& problem)
{
    double numbers[3] = {};
    if (!SplitSweep(text, numbers) || !InSnrRange(numbers[0]) || !InSnrRange(numbers[1])) {
        problem = BadValue("snr", "a sweep FROM:TO:STEP in dB, FROM and TO from -30 to 150", text);
        return false;
    }
    const ErrorRateSweep sweep{numbers[0], numbers[1], numbers[2]};
    // FROM equal to TO is refused as well: 10:10:1 is not another way to write the single SNR 10.
    if (!(sweep.fromDb < sweep.toDb)) {
        problem = "--snr FROM:TO:STEP needs FROM below TO, not " + QuotedName(text);
        return false;
    }
    if (!(sweep.stepDb > 0)) {
        problem = "--snr FROM:TO:STEP needs a STEP above 0 dB, not " + QuotedName(text);
        return false;
    }
    // Comes after the order and the step are known to be good, so that the message can speak of
    // the count alone. 6:16:1 makes 11 SNRs and passes; 0:150:0.5 would make 301 and is refused.
    if (!SweepProblem(sweep).empty()) {
        problem = "--snr " + QuotedName(text) + " is more than " + std::to_string(kMostSweepPoints)
            + " SNRs";
        return false;
    }
    options.snrsDb = SweepSnrsDb(sweep);
    return true;
}

// The one reader that fails when its option is absent, since there is no default SNR. A colon
// anywhere in the value makes it a sweep, so a malformed sweep gets the sweep's message and not
// the single number's.
bool ReadSnrs(const OptionWords& words, ErrorRateOptions& options, std::string& problem)
{
    const std::string* text = words.ValueOf("snr");
    if (!text) {
        problem = "an error-rate run needs --snr DB, or --snr FROM:TO:STEP for a sweep";
        return false;
    }
    if (text->find(':') != std::string::npos) {
        if (!ReadSweep(*text, options, problem))
            return false;
        // Asks the words, because options.bathtub is set only after all the readers have
        // succeeded. The form is what is refused, however few SNRs the sweep comes to.
        if (words.Given("bathtub")) {
            problem = "--bathtub measures at one SNR, not a sweep " + QuotedName(*text);
            return false;
        }
        return true;
    }
    const std::optional<double> snr = FiniteNumber(*text);
    if (!snr || !InSnrRange(*snr)) {
        problem = BadValue("snr", "an SNR from -30 to 150 dB, or a sweep FROM:TO:STEP", *text);
        return false;
    }
    options.snrsDb = {*snr};
    return true;
}

// A whole number from 1 to most, as digits or as a number such as 1e9.
std::optional<uint64_t> Count(const std::string& text, double most)
{
    // Plain digits are tried first and stay exact in 64 bits, where a double is exact only up to
    // 2^53. A whole number out of range, such as 0, is refused here without a second try as a
    // double.
    if (const std::optional<uint64_t> whole = WholeNumber(text))
        return *whole >= 1 && double(*whole) <= most ? whole : std::nullopt;
    const std::optional<double> number = FiniteNumber(text);
    // 1e9 equals its own floor and becomes 1000000000; 2.5 does not and is refused. The bound also
    // keeps the cast below defined: the largest most in use, 1e18, is well under the 1.8e19 a
    // uint64_t can hold.
    if (!number || *number < 1 || *number > most || std::floor(*number) != *number)
        return std::nullopt;
    return static_cast<uint64_t>(*number);
}

// Leaves count alone when the option is absent or its value is bad, so the caller puts the default
// there beforehand.
bool ReadCount(const OptionWords& words, const char* name, const char* expected, double most,
    uint64_t& count, std::string& problem)
{
    const std::string* text = words.ValueOf(name);
    if (!text)
        return true;
    const std::optional<uint64_t> value = Count(*text, most);
    if (!value) {
        problem = BadValue(name, expected, *text);
        return false;
    }
    count = *value;
    return true;
}

bool ReadRun(const OptionWords& words, ErrorRateOptions& options, std::string& problem)
{
    // The default for --threads, replaced only if the option is given. It is held in 64 bits
    // because ReadCount writes a uint64_t; a given value is at most 4096 by the time it is
    // narrowed to unsigned.
    uint64_t threads = error_rate::ProcessorCount();
    if (!ReadCount(words, "bits", "a whole number of bits from 1 to 1e18", kMostCount,
            options.rule.maxBits, problem)
        || !ReadCount(words, "errors", "a whole number of errors from 1 to 1e18", kMostCount,
            options.rule.maxErrors, problem)
        || !ReadCount(words, "threads", "a whole number of threads from 1 to 4096", kMostThreads,
            threads, problem))
        return false;
    options.threads = static_cast<unsigned>(threads);
    return true;
}

// Judges the names only and opens nothing; whether the files can be written is asked later, by
// ErrorRateReport::Check.
bool ReadFiles(const OptionWords& words, ErrorRateOptions& options, std::string& problem)
{
    if (const std::string* text = words.ValueOf("output")) {
        if (text->empty()) {
            problem = BadValue("output", "the name of a file, or - for standard output", *text);
            return false;
        }
        options.output = *text;
    }
    if (const std::string* text = words.ValueOf("plot")) {
        // The format follows from the name, so a name that gives none is refused now and not after
        // the measuring, when the plot is drawn.
        if (!PlotFormatOf(*text)) {
            problem = BadValue("plot", "the name of a .png or .svg file", *text);
            return false;
        }
        options.plot = *text;
    }
    return true;
}

}  // namespace

std::span<const OptionEntry> ErrorRateOptionTable()
{
    return kErrorRateOptions;
}

std::span<const OptionEntry> ErrorRateOnlyOptions()
{
    // A view into the static table and not a copy, so it stays valid as long as the program runs.
    return std::span(kErrorRateOptions).subspan(kFirstOnlyOption);
}

bool ReadErrorRateOptions(const OptionWords& words, ErrorRateOptions& options, std::string& problem)
{
    std::optional<uint32_t> seed;
    // The order decides which problem is reported when several options are wrong. On failure
    // options may already hold the values read before the bad one, so the caller should use it
    // only after true.
    if (!ReadTargets(words, options, problem) || !ReadSnrs(words, options, problem)
        || !ReadChannel(words, options.lorentzian, problem)
        || !ReadJitter(words, options.jitterPercent, problem) || !ReadSeed(words, seed, problem)
        || !ReadRun(words, options, problem) || !ReadFiles(words, options, problem))
        return false;
    options.seed = seed.value_or(1);
    options.bathtub = words.Given("bathtub");
    return true;
}

ErrorRateCommandLine ReadErrorRateCommandLine(int argc, const char* const* argv,
    const ErrorRateProgram& program, std::ostream& out, std::ostream& err)
{
    // One list serves both the splitting and the help text, so an option that is accepted is also
    // listed.
    std::vector<OptionEntry> entries(std::begin(kProgramOptions), std::end(kProgramOptions));
    entries.insert(entries.end(), std::begin(kErrorRateOptions), std::end(kErrorRateOptions));
    ErrorRateCommandLine result;
    std::string problem;
    const std::optional<OptionWords> words
        = SplitOptionWords(argc, argv, entries, {}, program.name, problem);
    // Answered before any value is read: --help works without the --snr that a run needs, and wins
    // over --version when both are given.
    if (words && words->Given("help")) {
        out << OptionsHelp(program.name, program.description, entries)
            << "\nEvery option takes one dash or two, and its value as the next word or after "
               "'='\n(--snr=6:16:1).\n";
        result.exitStatus = kExitSuccess;
        return result;
    }
    if (words && words->Given("version")) {
        out << program.name << ' ' << program.version << '\n';
        result.exitStatus = kExitSuccess;
        return result;
    }
    // words is empty when the splitting itself failed, and problem then comes from
    // SplitOptionWords. On success exitStatus stays empty, which tells the program to go on with
    // the run.
    if (!words || !ReadErrorRateOptions(*words, result.options, problem)) {
        err << program.name << ": " << problem << " (see '" << program.name << " --help')\n";
        result.exitStatus = kExitUsage;
    }
    return result;
}
