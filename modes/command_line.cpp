// command_line.cpp - parsing the command line; see command_line.h.
//
// The words are read as the bytes argv holds: a file name that is not valid
// UTF-8 reaches open(2) exactly as it was typed. Only the help text goes
// through QCommandLineParser, which lays it out.
#include "modes/command_line.h"

#include "desktop/quoted_name.h"
#include "signal_models/equaliser.h"
#include "signal_models/noise.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#ifndef EYEDIAGRAM_VERSION
#error "EYEDIAGRAM_VERSION must name the program's version"
#endif

namespace {

constexpr const char* kProgramName = "eyediagram";
constexpr const char* kHint = " (see 'eyediagram --help')";

constexpr int kMostRenderFrames = 1'000'000'000;
constexpr double kSlowestFrameRate = 0.1;
constexpr double kFastestFrameRate = 10'000;
static_assert(kLowestSnrDb == -30 && kHighestSnrDb == 150, "as the help and the messages say");

// Our own options. Every one may be given once, with one dash or two, its
// value as the next word or after '='.
struct OptionSpec {
    const char* name;
    const char* shortName;  // nullptr: none
    const char* valueName;  // nullptr: a flag
    const char* help;
};
constexpr OptionSpec kOptions[] = {
    {"help", "h", nullptr, "Show this help and exit."},
    {"version", "v", nullptr, "Show the program's version and exit."},
    {"frame-rate", nullptr, "N",
        "Draw at most N frames a second (0.1 to 10000); a trace then stays visible for 31 / N "
        "seconds."},
    {"snr", nullptr, "DB",
        "Add white Gaussian noise at this signal-to-noise ratio in dB (-30 to 150) to every "
        "waveform: 10 log10 of the noiseless waveform's mean square over the noise's variance."},
    {"palette", nullptr, "FILE",
        "Load this palette file (256 entries of red, green, blue, flag) over the start-up "
        "colours."},
    {"render", nullptr, "N",
        "No window: draw N frames of one Run and save the last as a PNG file (with --output)."},
    {"output", nullptr, "FILE.png", "The PNG file that --render writes; - for standard output."},
    {"eye-opening", nullptr, nullptr,
        "No window: print the height and width of the eyes of the first waveform and exit."},
    {"target", nullptr, "T",
        "Equalise to this partial-response target, given as its response to a transition: pr4 "
        "(1 + D, the textbook 1 - D^2 in NRZ form), epr4 (1 + D)^2 or e2pr4 (1 + D)^3, the "
        "default."},
    {"jitter", nullptr, "PCT",
        "Move every transition by a random time, its standard deviation PCT % of a bit period "
        "(0 to 50)."},
    {"view", nullptr, "V",
        "Show the traces as persistence (the default) or as their density in colour."},
    {"seed", nullptr, "N",
        "Start every random generator (the bits, the noise and the jitter) from N (0 to "
        "4294967295) instead of 1."},
    {"density", nullptr, "D",
        "Read the transitions back through a Lorentzian channel at the density PW50/T = D (0.5 "
        "to 5), equalised to the target, instead of the ideal target."},
    {"taps", nullptr, "N",
        "The equaliser of the Lorentzian channel has N taps, an odd number from 3 to 63 (21 by "
        "default); only with --density."},
    {"export-waveform", nullptr, "FILE.csv",
        "No window: write the first waveform (clean and as drawn) as CSV to this file, or - for "
        "standard output."},
};

// The modes without a window that print or write data: each is the whole
// run, so no two of them go together, and none with --frame-rate, which
// paces the window's animation. A new such mode is one more name here.
constexpr std::string_view kNoWindowModes[] = {"render", "eye-opening", "export-waveform"};

// The toolkit's own command-line options, as QGuiApplication, QApplication
// and the X11 and Wayland platform plugins read them. They are let through
// (hidden from --help) to the Qt application, not acted on here.
constexpr std::string_view kToolkitOptionsWithValue[]
    = {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
        "qwindowgeometry", "title", "qwindowtitle", "icon", "qwindowicon", "name", "session",
        "style", "stylesheet", "qmljsdebugger", "visual", "fontengine"};
constexpr std::string_view kToolkitFlags[]
    = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

template <class Range> bool Contains(const Range& names, std::string_view name)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

const OptionSpec* FindOption(std::string_view name, bool singleDash)
{
    for (const OptionSpec& option : kOptions)
        if (name == option.name || (singleDash && option.shortName && name == option.shortName))
            return &option;
    return nullptr;
}

bool IsKnownName(std::string_view name)
{
    return FindOption(name, false) || Contains(kToolkitOptionsWithValue, name)
        || Contains(kToolkitFlags, name);
}

// A word that stands where a value should: one of our option names with two
// dashes is that option, not the value (`--output --render 3`).
bool IsOptionWord(std::string_view word)
{
    if (!word.starts_with("--"))
        return false;
    word.remove_prefix(2);
    return IsKnownName(word.substr(0, word.find('=')));
}

// Without an application object QCommandLineParser cannot know the
// program's name and writes a placeholder in its place.
std::string HelpText()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Animates the eye diagram of a simulated E2PR4 magnetic-recording read channel."));
    for (const OptionSpec& option : kOptions) {
        QStringList names;
        if (option.shortName)
            names << QString::fromLatin1(option.shortName);
        names << QString::fromLatin1(option.name);
        parser.addOption(QCommandLineOption(names, QString::fromUtf8(option.help),
            option.valueName ? QString::fromLatin1(option.valueName) : QString()));
    }
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QString::fromLatin1(kProgramName));
    text += QStringLiteral(
        "\nEvery option takes one dash or two, and its value as the next word or after '='\n"
        "(--render=200, -output=eye.png).\n"
        "Qt's own options (-platform, -display, -style, ...) are passed to the toolkit.\n");
    return text.toStdString();
}

// The words as the command line gave them, before their values are read.
struct Words {
    std::vector<std::pair<const OptionSpec*, std::string>> ours;  // in order, with values
    std::vector<std::string> toolkit;  // argv[0], then "-name" and any value
};

bool Given(const Words& words, std::string_view name)
{
    return std::any_of(words.ours.begin(), words.ours.end(),
        [&](const auto& word) { return name == word.first->name; });
}

const std::string* ValueOf(const Words& words, std::string_view name)
{
    for (const auto& [option, value] : words.ours)
        if (name == option->name)
            return &value;
    return nullptr;
}

// Splits argv into our options and the toolkit's; empty with problem set
// (one line, without the program's name and the hint) on a mistake.
std::optional<Words> SplitWords(int argc, const char* const* argv, std::string& problem)
{
    Words words;
    words.toolkit.push_back(argc > 0 && argv[0] ? argv[0] : kProgramName);
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.size() < 2 || word[0] != '-' || word == "--") {
            problem = "unexpected argument " + QuotedName(word);
            return std::nullopt;
        }
        const bool singleDash = word[1] != '-';
        std::string_view body = word.substr(singleDash ? 1 : 2);
        std::optional<std::string> value;
        if (const size_t equals = body.find('='); equals != std::string_view::npos) {
            value = std::string(body.substr(equals + 1));
            body = body.substr(0, equals);
        }
        const std::string typed(word.substr(0, word.size() - (value ? value->size() + 1 : 0)));
        const OptionSpec* ours = FindOption(body, singleDash);
        const bool toolkitValue = !ours && Contains(kToolkitOptionsWithValue, body);
        const bool toolkitFlag = !ours && Contains(kToolkitFlags, body);
        if (!ours && !toolkitValue && !toolkitFlag) {
            problem = "unknown option " + QuotedName(typed);
            return std::nullopt;
        }
        const std::string canonical = ours ? ours->name : std::string(body);
        if (Contains(seen, canonical)) {
            problem = typed + " is given twice";
            return std::nullopt;
        }
        seen.push_back(canonical);
        const bool takesValue = ours ? ours->valueName != nullptr : toolkitValue;
        if (!takesValue && value) {
            problem = typed + " takes no value";
            return std::nullopt;
        }
        if (takesValue && !value) {
            if (i + 1 >= argc || IsOptionWord(argv[i + 1])) {
                problem = typed + " needs a value"
                    + (ours ? " (" + std::string(ours->valueName) + ")" : std::string());
                return std::nullopt;
            }
            value = argv[++i];
        }
        if (ours) {
            words.ours.emplace_back(ours, value.value_or(std::string()));
        } else {
            words.toolkit.push_back("-" + canonical);
            if (value)
                words.toolkit.push_back(*value);
        }
    }
    return words;
}

std::optional<double> FiniteNumber(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string BadValue(std::string_view option, std::string_view expected, const std::string& value)
{
    return "--" + std::string(option) + " takes " + std::string(expected) + ", not "
        + QuotedName(value);
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The partial-response tools' options, as ReadOptions reads the others.
bool ReadPartialResponseOptions(const Words& words, ProgramOptions& options, std::string& problem)
{
    if (const std::string* text = ValueOf(words, "target")) {
        const std::optional<PartialResponseTarget> target = FindTarget(Lowered(*text));
        if (!target) {
            problem = BadValue("target", "pr4, epr4 or e2pr4", *text);
            return false;
        }
        options.target = *target;
    }
    if (const std::string* text = ValueOf(words, "jitter")) {
        const std::optional<double> percent = FiniteNumber(*text);
        if (!percent || *percent < 0 || *percent > 50) {
            problem = BadValue("jitter", "a percentage of a bit period, 0 to 50", *text);
            return false;
        }
        options.jitterPercent = *percent;
    }
    if (const std::string* text = ValueOf(words, "view")) {
        const std::string name = Lowered(*text);
        if (name != "persistence" && name != "density") {
            problem = BadValue("view", "persistence or density", *text);
            return false;
        }
        options.densityView = name == "density";
    }
    if (const std::string* text = ValueOf(words, "seed")) {
        uint64_t seed = 0;
        const char* end = text->data() + text->size();
        const auto [stop, failure] = std::from_chars(text->data(), end, seed);
        if (failure != std::errc() || stop != end || seed > 0xFFFFFFFFull) {
            problem = BadValue("seed", "a whole number from 0 to 4294967295", *text);
            return false;
        }
        options.seed = static_cast<uint32_t>(seed);
    }
    if (const std::string* text = ValueOf(words, "density")) {
        const std::optional<double> density = FiniteNumber(*text);
        if (!density || *density < kLowestDensity || *density > kHighestDensity) {
            problem = BadValue("density", "a density PW50/T from 0.5 to 5", *text);
            return false;
        }
        options.density = *density;
    }
    if (const std::string* text = ValueOf(words, "taps")) {
        int taps = 0;
        const char* end = text->data() + text->size();
        const auto [stop, failure] = std::from_chars(text->data(), end, taps);
        if (failure != std::errc() || stop != end || taps < kLeastOfferedTaps
            || taps > kMaxEqualiserTaps || taps % 2 == 0) {
            problem = BadValue("taps", "an odd number of taps from 3 to 63", *text);
            return false;
        }
        if (!options.density) {
            problem = "--taps goes with --density";
            return false;
        }
        options.taps = taps;
    }
    if (const std::string* text = ValueOf(words, "export-waveform")) {
        if (text->empty()) {
            problem = BadValue(
                "export-waveform", "the name of a file, or - for standard output", *text);
            return false;
        }
        options.exportWaveform = *text;
    }
    return true;
}

// The values of our options into options; false with problem set for one
// that is not what its option takes, or for options that do not go
// together.
bool ReadOptions(const Words& words, ProgramOptions& options, std::string& problem)
{
    std::vector<std::string_view> modes;
    for (const std::string_view mode : kNoWindowModes)
        if (Given(words, mode))
            modes.push_back(mode);
    if (modes.size() > 1) {
        problem = "--" + std::string(modes[0]) + " and --" + std::string(modes[1])
            + " do not go together: each is a run of its own";
        return false;
    }
    if (!modes.empty() && Given(words, "frame-rate")) {
        problem = "--frame-rate paces the window, and --" + std::string(modes[0]) + " has none";
        return false;
    }
    if (const std::string* text = ValueOf(words, "frame-rate")) {
        const std::optional<double> rate = FiniteNumber(*text);
        if (!rate || *rate < kSlowestFrameRate || *rate > kFastestFrameRate) {
            problem
                = BadValue("frame-rate", "a number of frames a second from 0.1 to 10000", *text);
            return false;
        }
        options.frameRate = *rate;
    }
    if (const std::string* text = ValueOf(words, "snr")) {
        options.snrDb = FiniteNumber(*text);
        if (!options.snrDb || *options.snrDb < kLowestSnrDb || *options.snrDb > kHighestSnrDb) {
            problem = BadValue("snr", "a signal-to-noise ratio from -30 to 150 dB", *text);
            return false;
        }
    }
    if (const std::string* text = ValueOf(words, "palette")) {
        if (text->empty()) {
            problem = BadValue("palette", "the name of a palette file", *text);
            return false;
        }
        options.paletteFile = *text;
    }
    if (const std::string* text = ValueOf(words, "render")) {
        long long frames = 0;
        const char* end = text->data() + text->size();
        const auto [stop, failure] = std::from_chars(text->data(), end, frames);
        if (failure == std::errc::result_out_of_range
            || (failure == std::errc() && stop == end && frames > kMostRenderFrames)) {
            problem = BadValue(
                "render", "at most " + std::to_string(kMostRenderFrames) + " frames", *text);
            return false;
        }
        if (failure != std::errc() || stop != end || frames < 1) {
            problem = BadValue("render",
                "a whole number of frames from 1 to " + std::to_string(kMostRenderFrames), *text);
            return false;
        }
        options.renderFrames = static_cast<int>(frames);
    }
    if (const std::string* text = ValueOf(words, "output")) {
        if (text->empty()) {
            problem = BadValue("output", "the name of a file, or - for standard output", *text);
            return false;
        }
        options.outputFile = *text;
    }
    if ((options.renderFrames > 0) != !options.outputFile.empty()) {
        problem = "--render and --output go together";
        return false;
    }
    options.eyeOpening = Given(words, "eye-opening");
    return ReadPartialResponseOptions(words, options, problem);
}

}  // namespace

ParsedCommandLine ParseCommandLine(
    int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    ParsedCommandLine result;
    std::string problem;
    const std::optional<Words> words = SplitWords(argc, argv, problem);
    if (words && Given(*words, "help")) {
        out << HelpText();
        result.exitStatus = kExitSuccess;
        return result;
    }
    if (words && Given(*words, "version")) {
        out << kProgramName << ' ' << EYEDIAGRAM_VERSION << '\n';
        result.exitStatus = kExitSuccess;
        return result;
    }
    if (!words || !ReadOptions(*words, result.options, problem)) {
        err << kProgramName << ": " << problem << kHint << '\n';
        result.exitStatus = kExitUsage;
        return result;
    }
    result.toolkitArguments = words->toolkit;
    return result;
}
