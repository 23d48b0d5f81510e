// command_line.cpp - parsing the command line; see command_line.h.
//
// The words are split by option_words.h, as the bytes argv holds them;
// the values are read here, by option_values.h, and for --error-rate by
// error_rate_options.h.
#include "modes/command_line.h"

#include "desktop/quoted_name.h"
#include "modes/option_values.h"
#include "modes/option_words.h"
#include "signal_models/noise.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#ifndef EYEDIAGRAM_VERSION
#error "EYEDIAGRAM_VERSION must name the program's version"
#endif

namespace {

// Turns argv into a ParsedCommandLine in stages: the words are split against the option table,
// help and version are answered from the split alone, and only then are combinations checked and
// values read. With --error-rate the words take a separate path to the error-rate reader;
// otherwise ReadOptions reads the window's and the picture's values and ends in
// ReadPartialResponseOptions. The first problem found stops the work and is left as text in one
// shared string, which ParseCommandLine prints with the program's name and the hint.
constexpr const char* kProgramName = "eyediagram";
constexpr const char* kHint = " (see 'eyediagram --help')";

// Small enough for an int of 32 bits, which the cast in ReadOptions relies on.
constexpr int kMostRenderFrames = 1'000'000'000;
constexpr double kSlowestFrameRate = 0.1;
constexpr double kFastestFrameRate = 10'000;
// The two limits are also written out as digits in the help text and in the --snr message, so
// changing a constant alone stops the build here.
static_assert(kLowestSnrDb == -30 && kHighestSnrDb == 150, "as the help and the messages say");

// Our own options. Every one may be given once, with one dash or two, its
// value as the next word or after '='. The error-rate run's own options
// follow them (AllOptions).
constexpr OptionEntry kOptions[] = {
    {"help", "h", nullptr, "Show this help and exit."},
    {"version", "v", nullptr, "Show the program's version and exit."},
    {"frame-rate", nullptr, "N",
        "Draw at most N frames a second (0.1 to 10000); a trace then stays visible for 31 / N "
        "seconds."},
    {"snr", nullptr, "DB",
        "Add white Gaussian noise at this signal-to-noise ratio in dB (-30 to 150) to every "
        "waveform: 10 log10 of the noiseless waveform's mean square over the noise's variance. "
        "With --error-rate, the SNR measured, or a sweep FROM:TO:STEP (at most 200 SNRs)."},
    {"palette", nullptr, "FILE",
        "Load this palette file (256 entries of red, green, blue, flag) over the start-up "
        "colours."},
    {"render", nullptr, "N",
        "No window: draw N frames of one Run and save the last as a PNG file (with --output)."},
    {"output", nullptr, "FILE",
        "The PNG file that --render writes, or the CSV file of --error-rate; - for standard "
        "output (the default of --error-rate)."},
    {"eye-opening", nullptr, nullptr,
        "No window: print the height and width of the eyes of the first waveform and exit."},
    {"target", nullptr, "T",
        "Equalise to this partial-response target, given as its response to a transition: pr4 "
        "(1 + D, the textbook 1 - D^2 in NRZ form), epr4 (1 + D)^2 or e2pr4 (1 + D)^3, the "
        "default; with --error-rate also all, the three each its curve."},
    {"jitter", nullptr, "PCT",
        "Move every transition by a random time, its standard deviation PCT % of a bit period "
        "(0 to 50)."},
    {"view", nullptr, "V",
        "Show the traces as persistence (the default) or as their density in colour."},
    {"seed", nullptr, "N",
        "Start every random generator (the bits, the noise and the jitter) from N (0 to "
        "4294967295) instead of 1; with --error-rate, key every block's streams by N."},
    {"density", nullptr, "D",
        "Read the transitions back through a Lorentzian channel at the density PW50/T = D (0.5 "
        "to 5), equalised to the target, instead of the ideal target."},
    {"taps", nullptr, "N",
        "The equaliser of the Lorentzian channel has N taps, an odd number from 3 to 63 (21 by "
        "default); only with --density."},
    {"export-waveform", nullptr, "FILE.csv",
        "No window: write the first waveform (clean and as drawn) as CSV to this file, or - for "
        "standard output."},
    {"error-rate", nullptr, nullptr,
        "No window: measure the bit-error rate of a Viterbi detector at --snr (one SNR or a "
        "sweep) and write one CSV line a point as each finishes (with --output, --plot and the "
        "options below)."},
};

// Ours, then the error-rate run's own.
std::span<const OptionEntry> AllOptions()
{
    // Built on the first call and kept for the rest of the run, because the span returned points
    // into this vector. A plain local would leave the caller with a dangling span.
    static const std::vector<OptionEntry> all = [] {
        std::vector<OptionEntry> options(std::begin(kOptions), std::end(kOptions));
        const std::span<const OptionEntry> errorRate = ErrorRateOnlyOptions();
        options.insert(options.end(), errorRate.begin(), errorRate.end());
        return options;
    }();
    return all;
}

// The modes without a window that print or write data: each is the whole
// run, so no two of them go together, and none with --frame-rate, which
// paces the window's animation. A new such mode is one more name here.
constexpr std::string_view kNoWindowModes[]
    = {"render", "eye-opening", "export-waveform", "error-rate"};

// The toolkit's own command-line options, as QGuiApplication, QApplication
// and the X11 and Wayland platform plugins read them. They are let through
// (hidden from --help) to the Qt application, not acted on here.
constexpr std::string_view kToolkitOptionsWithValue[]
    = {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
        "qwindowgeometry", "title", "qwindowtitle", "icon", "qwindowicon", "name", "session",
        "style", "stylesheet", "qmljsdebugger", "visual", "fontengine"};
// These stand alone, without a value, so a name put in the wrong one of the two lists would change
// how the word after it is taken.
constexpr std::string_view kToolkitFlags[]
    = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

const ForeignOptions kToolkitOptions{kToolkitOptionsWithValue, kToolkitFlags};

std::string HelpText()
{
    return OptionsHelp(kProgramName,
               "Animates the eye diagram of a simulated E2PR4 magnetic-recording read channel.",
               AllOptions())
        + "\nEvery option takes one dash or two, and its value as the next word or after '='\n"
          "(--render=200, -output=eye.png).\n"
          "Qt's own options (-platform, -display, -style, ...) are passed to the toolkit.\n";
}

// The partial-response tools' options, as ReadOptions reads the others.
bool ReadPartialResponseOptions(
    const OptionWords& words, ProgramOptions& options, std::string& problem)
{
    // Lowering the word first lets --target PR4 match the table's "pr4". When the option is
    // absent, the default set in ProgramOptions stays.
    if (const std::string* text = words.ValueOf("target")) {
        const std::optional<PartialResponseTarget> target = FindTarget(Lowered(*text));
        if (!target) {
            problem = BadValue("target", "pr4, epr4 or e2pr4", *text);
            return false;
        }
        options.target = *target;
    }
    if (!ReadJitter(words, options.jitterPercent, problem))
        return false;
    if (const std::string* text = words.ValueOf("view")) {
        const std::string name = Lowered(*text);
        if (name != "persistence" && name != "density") {
            problem = BadValue("view", "persistence or density", *text);
            return false;
        }
        // Only two names get this far, so anything but density means persistence.
        options.densityView = name == "density";
    }
    std::optional<LorentzianSettings> channel;
    // The || stops at the first reader that fails, so the problem reported is that reader's own
    // and no later one replaces it.
    if (!ReadSeed(words, options.seed, problem) || !ReadChannel(words, channel, problem))
        return false;
    if (channel) {
        options.density = channel->density;
        // The taps are passed on only if the user gave them. Otherwise options.taps stays empty
        // and ApplyOptions puts in the default.
        if (words.Given("taps"))
            options.taps = channel->taps;
    }
    if (const std::string* text = words.ValueOf("export-waveform")) {
        if (text->empty()) {
            // An empty name has to be refused, since an empty exportWaveform already means that no
            // export was asked for.
            problem = BadValue(
                "export-waveform", "the name of a file, or - for standard output", *text);
            return false;
        }
        options.exportWaveform = *text;
    }
    return true;
}

// --error-rate's words read by the error-rate reader; the picture's tools
// have no picture to act on there.
bool ReadErrorRateRun(const OptionWords& words, ProgramOptions& options, std::string& problem)
{
    // Checked before any value is read, so --error-rate --view density is answered with the
    // conflict, whatever else is wrong with the values.
    for (const char* tool : {"palette", "view"})
        if (words.Given(tool)) {
            problem = "--" + std::string(tool) + " is the picture's, and --error-rate draws none";
            return false;
        }
    // Read into a local, so options.errorRate is set only once every word has been accepted.
    ErrorRateOptions errorRate;
    if (!ReadErrorRateOptions(words, errorRate, problem))
        return false;
    options.errorRate = std::move(errorRate);
    return true;
}

// What only an error-rate run takes, given without --error-rate.
bool ErrorRateWordsAlone(const OptionWords& words, std::string& problem)
{
    // Unlike the readers, this function returns true when it has found a problem, and the caller
    // turns that into a failure.
    for (const OptionEntry& option : ErrorRateOnlyOptions())
        if (words.Given(option.name)) {
            problem = "--" + std::string(option.name) + " goes with --error-rate";
            return true;
        }
    // A colon is enough to tell a sweep such as 5:10:1 from a single number. Catching it here
    // gives a message that points to --error-rate instead of the plain one about the range.
    if (const std::string* text = words.ValueOf("snr");
        text && text->find(':') != std::string::npos) {
        problem = "--snr " + QuotedName(*text) + " is a sweep, and only --error-rate measures one";
        return true;
    }
    // FindTarget knows no "all", so without this test the word would be reported as an unknown
    // target.
    if (const std::string* text = words.ValueOf("target"); text && Lowered(*text) == "all") {
        problem = "--target all goes with --error-rate";
        return true;
    }
    return false;
}

// The values of our options into options; false with problem set for one
// that is not what its option takes, or for options that do not go
// together.
bool ReadOptions(const OptionWords& words, ProgramOptions& options, std::string& problem)
{
    std::vector<std::string_view> modes;
    // The modes are collected in the order of kNoWindowModes, not as typed: --error-rate --render
    // 3 is reported as --render and --error-rate. If three are given, the message names the first
    // two.
    for (const std::string_view mode : kNoWindowModes)
        if (words.Given(mode))
            modes.push_back(mode);
    if (modes.size() > 1) {
        problem = "--" + std::string(modes[0]) + " and --" + std::string(modes[1])
            + " do not go together: each is a run of its own";
        return false;
    }
    // At most one mode is left at this point, so modes[0] is the one that clashes.
    if (!modes.empty() && words.Given("frame-rate")) {
        problem = "--frame-rate paces the window, and --" + std::string(modes[0]) + " has none";
        return false;
    }
    // Returns before the other values are read, which leaves those fields at their defaults. It
    // also skips the pairing test for --render and --output below, so --output can name the CSV
    // file without --render.
    if (words.Given("error-rate"))
        return ReadErrorRateRun(words, options, problem);
    if (ErrorRateWordsAlone(words, problem))
        return false;
    if (const std::string* text = words.ValueOf("frame-rate")) {
        const std::optional<double> rate = FiniteNumber(*text);
        // The lower limit also keeps out 0, which in frameRate stands for no cap and is reached by
        // leaving the option out.
        if (!rate || *rate < kSlowestFrameRate || *rate > kFastestFrameRate) {
            problem
                = BadValue("frame-rate", "a number of frames a second from 0.1 to 10000", *text);
            return false;
        }
        options.frameRate = *rate;
    }
    if (const std::string* text = words.ValueOf("snr")) {
        options.snrDb = FiniteNumber(*text);
        // An empty snrDb would mean no noise, so a word that is not a number must be turned away
        // here and not passed on as if --snr were absent.
        if (!options.snrDb || *options.snrDb < kLowestSnrDb || *options.snrDb > kHighestSnrDb) {
            problem = BadValue("snr", "a signal-to-noise ratio from -30 to 150 dB", *text);
            return false;
        }
    }
    if (const std::string* text = words.ValueOf("palette")) {
        if (text->empty()) {
            problem = BadValue("palette", "the name of a palette file", *text);
            return false;
        }
        options.paletteFile = *text;
    }
    if (const std::string* text = words.ValueOf("render")) {
        long long frames = 0;
        const char* end = text->data() + text->size();
        // from_chars skips no blanks, takes no plus sign and stops at the first character that
        // does not fit, so comparing stop with end finds trailing text.
        const auto [stop, failure] = std::from_chars(text->data(), end, frames);
        // Numbers that are well formed but too large get a message of their own: 2000000000 fits a
        // long long and exceeds the limit, while a number of thirty digits fails as out of range.
        if (failure == std::errc::result_out_of_range
            || (failure == std::errc() && stop == end && frames > kMostRenderFrames)) {
            problem = BadValue(
                "render", "at most " + std::to_string(kMostRenderFrames) + " frames", *text);
            return false;
        }
        // What remains is text that is no whole number, or one below 1: 12x stops before the end,
        // abc fails at once, and 0 or -5 is too small.
        if (failure != std::errc() || stop != end || frames < 1) {
            problem = BadValue("render",
                "a whole number of frames from 1 to " + std::to_string(kMostRenderFrames), *text);
            return false;
        }
        options.renderFrames = static_cast<int>(frames);
    }
    if (const std::string* text = words.ValueOf("output")) {
        if (text->empty()) {
            problem = BadValue("output", "the name of a file, or - for standard output", *text);
            return false;
        }
        options.outputFile = *text;
    }
    // Two yes-or-no values are compared, so the test is true when exactly one option was given. It
    // can rely on 0 and the empty string meaning absent because both were refused as values above.
    // --eye-opening with --output ends here too, as renderFrames is still 0.
    if ((options.renderFrames > 0) != !options.outputFile.empty()) {
        problem = "--render and --output go together";
        return false;
    }
    options.eyeOpening = words.Given("eye-opening");
    return ReadPartialResponseOptions(words, options, problem);
}

}  // namespace

ParsedCommandLine ParseCommandLine(
    int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    ParsedCommandLine result;
    std::string problem;
    const std::optional<OptionWords> words
        = SplitOptionWords(argc, argv, AllOptions(), kToolkitOptions, kProgramName, problem);
    // Answered before any value is read, so --help --render 0 prints the help and no complaint
    // about the 0. With --help and --version together, the help wins.
    if (words && words->Given("help")) {
        out << HelpText();
        result.exitStatus = kExitSuccess;
        return result;
    }
    if (words && words->Given("version")) {
        out << kProgramName << ' ' << EYEDIAGRAM_VERSION << '\n';
        result.exitStatus = kExitSuccess;
        return result;
    }
    // If the split failed, ReadOptions is not called, and problem still holds what
    // SplitOptionWords put there.
    if (!words || !ReadOptions(*words, result.options, problem)) {
        err << kProgramName << ": " << problem << kHint << '\n';
        result.exitStatus = kExitUsage;
        return result;
    }
    // Reached only when the program goes on; after help, version or a usage error the list stays
    // empty.
    result.toolkitArguments = words->foreign;
    return result;
}
