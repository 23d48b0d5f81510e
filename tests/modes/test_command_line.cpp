// The command line: our options answered without a window, the toolkit's
// let through, and every mistake a usage error.
#include "modes/command_line.h"

#include "error_rate/experiment.h"
#include "signal_models/equaliser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the command-line parser in-process on lists of words and checks what it hands back: an exit
// status when the program should end, otherwise the options and the words meant for the toolkit.
// Parse supplies the program name and two string streams, so a test sees the printed text without
// starting a process or opening a window. Mistakes are kept in tables that pair an argument list
// with a phrase from the expected message, and one loop per table applies the same checks to each
// row.
struct Outcome {
    ParsedCommandLine parsed;
    std::string out;
    std::string err;
};

// Takes the list by value, so adding the program name leaves the caller's table row as it was.
// Unlike the argv of main, the array has no null pointer after its last word, so the count alone
// marks the end.
Outcome Parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "eyediagram");
    std::ostringstream out, err;
    // The parser runs inside this initialiser. The two texts start empty and are filled in below,
    // once it has written all its output.
    Outcome outcome{
        ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err), {}, {}};
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// Counts newline characters, so a last line without one is not counted. A result of 1 therefore
// means that the text holds exactly one newline, not merely that it is short.
int CountLines(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

TEST(CommandLine, NoArgumentsOpensTheWindow)
{
    const Outcome o = Parse({});
    // An empty status tells the caller to carry on and open the window; any value, success
    // included, means that the program is to end with it.
    EXPECT_FALSE(o.parsed.exitStatus.has_value());
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

TEST(CommandLine, VersionNamesTheProgramAndItsVersion)
{
    for (const char* spelling : {"--version", "-v"}) {
        const Outcome o = Parse({spelling});
        EXPECT_EQ(o.parsed.exitStatus, kExitSuccess) << spelling;
        // The expected text is built from the same macro that names the version, so a new version
        // needs no change here. The comparison covers the whole output, final newline included.
        EXPECT_EQ(o.out, std::string("eyediagram ") + EYEDIAGRAM_VERSION + "\n") << spelling;
        EXPECT_EQ(o.err, "");
    }
}

TEST(CommandLine, HelpShowsUsageAndOurOptionsOnly)
{
    for (const char* spelling : {"--help", "-h"}) {
        const Outcome o = Parse({spelling});
        EXPECT_EQ(o.parsed.exitStatus, kExitSuccess) << spelling;
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        EXPECT_EQ(o.out.rfind("Usage: eyediagram [options]\n", 0), 0u) << o.out;
        EXPECT_NE(o.out.find("--version"), std::string::npos);
        EXPECT_NE(o.out.find("\nQt's own options (-platform, -display, -style, ...) are passed "
                             "to the toolkit.\n"),
            std::string::npos)
            << o.out;
        // Two spaces before the name are how a listed option would appear. The sentence checked
        // above has "(-platform" and so does not match.
        EXPECT_EQ(o.out.find("  -platform"), std::string::npos) << "not listed as ours";
        EXPECT_NE(o.out.find("after '='"), std::string::npos) << o.out;
        EXPECT_EQ(o.err, "");
    }
}

// The toolkit's options reach the Qt application each as "-name" and its
// value in a word of its own, whichever way they were typed.
TEST(CommandLine, ToolkitOptionsPassThroughAsTheToolkitReadsThem)
{
    // Each row pairs the words as typed with the words expected after the program name. A double
    // dash becomes a single one, and "-style=fusion" is split in two. Flags such as -sync stay
    // alone, with no value word added. The last row mixes both kinds: --snr and its 20 are
    // consumed by the parser, and only the -platform pair is left for the toolkit.
    const std::vector<std::pair<std::vector<const char*>, std::vector<std::string>>> cases = {
        {{"-platform", "offscreen"}, {"-platform", "offscreen"}},
        {{"-platform=offscreen"}, {"-platform", "offscreen"}},
        {{"--platform", "xcb"}, {"-platform", "xcb"}},
        {{"-display", ":1"}, {"-display", ":1"}},
        {{"-style", "fusion"}, {"-style", "fusion"}},
        {{"-style=fusion"}, {"-style", "fusion"}},
        {{"-session", "x"}, {"-session", "x"}},
        {{"-sync"}, {"-sync"}},
        {{"-nograb"}, {"-nograb"}},
        {{"-dograb"}, {"-dograb"}},
        {{"-reverse"}, {"-reverse"}},
        {{"-widgetcount"}, {"-widgetcount"}},
        {{"-name", "scope", "-title", "Eye"}, {"-name", "scope", "-title", "Eye"}},
        {{"-geometry", "600x400+0+0"}, {"-geometry", "600x400+0+0"}},
        {{"-platform", "wayland", "-qwindowgeometry", "600x400+0+0"},
            {"-platform", "wayland", "-qwindowgeometry", "600x400+0+0"}},
        {{"-stylesheet", "s.qss", "-platformtheme", "gtk3"},
            {"-stylesheet", "s.qss", "-platformtheme", "gtk3"}},
        {{"--snr", "20", "-platform", "offscreen"}, {"-platform", "offscreen"}},
    };
    for (const auto& [arguments, toolkit] : cases) {
        const Outcome o = Parse(arguments);
        EXPECT_FALSE(o.parsed.exitStatus.has_value()) << arguments[0] << ": " << o.err;
        EXPECT_EQ(o.err, "");
        // The program name stays in front, as the toolkit's list takes the place of an argv.
        std::vector<std::string> expected{"eyediagram"};
        expected.insert(expected.end(), toolkit.begin(), toolkit.end());
        EXPECT_EQ(o.parsed.toolkitArguments, expected) << arguments[0];
    }
}

// Every command line that cannot be run as it stands: one line naming the
// problem, the hint in the same line, status 2, and nothing else done.
TEST(CommandLine, EveryMistakeIsOneLineWithItsHintAndStatus2)
{
    // Each row pairs a command line with a part of its message; where the phrase is only a tail
    // such as "not '2.5'", another row covers the start. An own option name after --output,
    // --palette or --snr counts as a missing value, while "-3" or "-1e9" is read as a number and
    // judged by its range. Repeats are found across spellings: -eye-opening after --eye-opening is
    // the same option, reported as typed the second time. The two modes in a conflict are named in
    // a fixed order, whichever was typed first.
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--bogus=3"}, "unknown option '--bogus'"},
        {{"picture.png"}, "unexpected argument 'picture.png'"},
        {{"-"}, "unexpected argument '-'"},
        {{"-platform"}, "-platform needs a value"},
        {{"--version=2"}, "--version takes no value"},
        {{"--eye-opening=yes"}, "--eye-opening takes no value"},
        {{"--output", "--render", "3"}, "--output needs a value"},
        {{"--palette", "--eye-opening"}, "--palette needs a value"},
        {{"--render", "3", "--output"}, "--output needs a value"},
        {{"--snr", "--frame-rate=3"}, "--snr needs a value"},
        {{"--snr", "3", "--snr", "4"}, "--snr is given twice"},
        {{"--eye-opening", "-eye-opening"}, "-eye-opening is given twice"},
        {{"-platform", "xcb", "-platform", "wayland"}, "-platform is given twice"},
        {{"--render", "3", "--output", "a.png", "--eye-opening"},
            "--render and --eye-opening do not go together"},
        {{"--eye-opening", "--render", "3", "--output", "a.png"},
            "--render and --eye-opening do not go together"},
        {{"--render", "3", "--output", "a.png", "--frame-rate", "30"},
            "--frame-rate paces the window, and --render has none"},
        {{"--eye-opening", "--frame-rate", "30"},
            "--frame-rate paces the window, and --eye-opening has none"},
        {{"--render", "3", "--output", "a.png", "--export-waveform", "w.csv"},
            "--render and --export-waveform do not go together"},
        {{"--eye-opening", "--export-waveform", "-"},
            "--eye-opening and --export-waveform do not go together"},
        {{"--export-waveform", "w.csv", "--frame-rate", "30"},
            "--frame-rate paces the window, and --export-waveform has none"},
        {{"--export-waveform", "--seed", "3"}, "--export-waveform needs a value"},
        {{"--render", "0"}, "--render takes a whole number of frames from 1 to 1000000000"},
        {{"--render", "0", "--output", "a.png"}, "from 1 to 1000000000, not '0'"},
        {{"--render", "-3", "--output", "a.png"}, "not '-3'"},
        {{"--render", "2.5", "--output", "a.png"}, "not '2.5'"},
        {{"--render", "1000000001", "--output", "a.png"}, "--render takes at most 1000000000"},
        {{"--render", "99999999999999999999", "--output", "a.png"}, "takes at most 1000000000"},
        {{"--render", "5"}, "--render and --output go together"},
        {{"--output", "eye.png"}, "--render and --output go together"},
        {{"--output=", "--render", "3"}, "--output takes the name of a file"},
        {{"--snr", "loud"}, "--snr takes a signal-to-noise ratio from -30 to 150 dB, not 'loud'"},
        {{"--snr", "nan"}, "not 'nan'"},
        {{"--snr", "-1e9"}, "--snr takes a signal-to-noise ratio from -30 to 150 dB, not '-1e9'"},
        {{"--snr", "-30.01"}, "not '-30.01'"},
        {{"--snr", "150.01"}, "not '150.01'"},
        {{"--snr", "1e300"}, "not '1e300'"},
        {{"--snr=-inf"}, "not '-inf'"},
        {{"--frame-rate", "1e-300"},
            "--frame-rate takes a number of frames a second from 0.1 to 10000"},
        {{"--frame-rate", "0.09"}, "not '0.09'"},
        {{"--frame-rate", "10000.5"}, "not '10000.5'"},
        {{"--frame-rate", "-1"}, "not '-1'"},
        {{"--frame-rate", "0"}, "not '0'"},
        {{"--frame-rate", "inf"}, "not 'inf'"},
        {{"--palette", ""}, "--palette takes the name of a palette file"},
        {{"--density", "0.49"}, "--density takes a density PW50/T from 0.5 to 5, not '0.49'"},
        {{"--density", "5.01"}, "not '5.01'"},
        {{"--density", "wide"}, "not 'wide'"},
        {{"--density", "3", "--taps", "20"}, "--taps takes an odd number of taps from 3 to 63"},
        {{"--density", "3", "--taps", "1"}, "not '1'"},
        {{"--density", "3", "--taps", "65"}, "not '65'"},
        {{"--density", "3", "--taps", "21.0"}, "not '21.0'"},
        {{"--taps", "21"}, "--taps goes with --density"},
    };
    // The rows each hold at least one word, so the first can label the failures.
    for (const auto& [arguments, phrase] : cases) {
        const Outcome o = Parse(arguments);
        SCOPED_TRACE(arguments[0]);
        // An empty status compares unequal to any value, so this also checks that the parser did
        // stop.
        EXPECT_EQ(o.parsed.exitStatus, kExitUsage);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(CountLines(o.err), 1) << o.err;
        // Prefix test again: the message opens with the program's name, and the phrase may stand
        // anywhere after it.
        EXPECT_EQ(o.err.rfind("eyediagram: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(phrase), std::string::npos) << o.err;
        // The newline is part of the searched text. As the message has only one, the hint must
        // stand at the end of the same line as the problem.
        EXPECT_NE(o.err.find("(see 'eyediagram --help')\n"), std::string::npos) << o.err;
    }
}

// A word the message names is quoted as the shell would, so that whatever
// bytes it holds the message is one line with no control byte in it.
TEST(CommandLine, AWordWithControlBytesIsQuotedOnTheOneLine)
{
    // A word with a control byte, a byte beyond ASCII or an apostrophe is shown in the shell's
    // $'...' form: escape becomes \e, newline \n, and 0x9b \x9b. An option is still cut at its
    // '=', so the second row names the word without "=3". The literal "\x9b" stands apart from
    // "2J" because a hex escape takes in all hex digits that follow, and the 2 would become part
    // of it.
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{"--fo\x1bo"}, "unknown option $'--fo\\eo'"},
        {{"--\x1b[2J=3"}, "unknown option $'--\\e[2J'"},
        {{"two\nlines"}, "unexpected argument $'two\\nlines'"},
        {{"it's"}, "unexpected argument $'it\\'s'"},
        {{"--snr",
             "\x9b"
             "2J"},
            "not $'\\x9b2J'"},
        {{"--target", "pr4\r"}, "not $'pr4\\r'"},
    };
    for (const auto& [arguments, phrase] : cases) {
        const Outcome o = Parse(arguments);
        EXPECT_EQ(o.parsed.exitStatus, kExitUsage);
        EXPECT_EQ(CountLines(o.err), 1) << o.err;
        EXPECT_NE(o.err.find(phrase), std::string::npos) << o.err;
        // The search stops one short of the end, because the closing newline is itself below 0x20.
        // The casts matter where char is signed: 0x9b would be negative there and would be counted
        // by the wrong half of the test.
        EXPECT_EQ(std::count_if(o.err.begin(), o.err.end() - 1,
                      [](char c) { return (unsigned char)c < 0x20 || (unsigned char)c >= 0x7f; }),
            0)
            << o.err;
    }
}

// Both ends of a range belong to it. The values just outside, such as 0.09 and 10000.5 for
// --frame-rate, are refused in the table of mistakes above.
TEST(CommandLine, TheRangesEndsAreValues)
{
    EXPECT_EQ(Parse({"--frame-rate", "0.1"}).parsed.options.frameRate, 0.1);
    EXPECT_EQ(Parse({"--frame-rate", "10000"}).parsed.options.frameRate, 10000);
    EXPECT_EQ(Parse({"--snr", "-30"}).parsed.options.snrDb, -30.0);
    EXPECT_EQ(Parse({"--snr", "150"}).parsed.options.snrDb, 150.0);
    EXPECT_EQ(Parse({"--render", "1000000000", "--output", "a.png"}).parsed.options.renderFrames,
        1000000000);
    // After an option "-" is an ordinary value, although standing alone it is an unexpected
    // argument. Both options also show the form with '='.
    EXPECT_EQ(Parse({"--render=7", "--output=-"}).parsed.options.outputFile, "-");
}

// Names are bytes: what is not UTF-8 arrives exactly as typed.
TEST(CommandLine, FileNamesAreTakenAsTheirBytes)
{
    // Neither name is valid UTF-8: 0xe9 is followed by a dot instead of a continuation byte, and
    // 0xff never occurs in UTF-8. A conversion to text and back could not be relied on to keep
    // such bytes.
    const Outcome o
        = Parse({"--palette", "pal\xe9.pal", "--render", "2", "--output", "\xff\xfe.png"});
    // The options are worth reading only when there is no exit status, so a refused line ends the
    // test here and shows its message.
    ASSERT_FALSE(o.parsed.exitStatus.has_value()) << o.err;
    EXPECT_EQ(o.parsed.options.paletteFile, "pal\xe9.pal");
    EXPECT_EQ(o.parsed.options.outputFile, "\xff\xfe.png");
    // The counterpart of "--output --render 3" in the table of mistakes: an unknown word with
    // dashes is accepted as a file name.
    EXPECT_EQ(
        Parse({"--output", "--not-ours", "--render", "1"}).parsed.options.outputFile, "--not-ours")
        << "only our own option names stand for a missing value";
}

TEST(CommandLine, InstrumentOptionsAreRead)
{
    const Outcome o = Parse({"--frame-rate", "59.94", "--snr", "-3", "--palette", "fire.pal"});
    ASSERT_FALSE(o.parsed.exitStatus.has_value()) << o.err;
    const ProgramOptions& p = o.parsed.options;
    EXPECT_EQ(p.frameRate, 59.94);
    EXPECT_EQ(p.snrDb, -3.0) << "a negative ratio is a value, not an option";
    EXPECT_EQ(p.paletteFile, "fire.pal");
    const ProgramOptions render
        = Parse({"--render", "12", "--output", "eye.png", "--snr", "3"}).parsed.options;
    EXPECT_EQ(render.renderFrames, 12);
    EXPECT_EQ(render.outputFile, "eye.png");
    // A single dash is accepted for the program's own long options too.
    EXPECT_TRUE(Parse({"-eye-opening"}).parsed.options.eyeOpening);

    // Zero can stand for "not given" in frameRate and renderFrames because their ranges start at
    // 0.1 and 1. The ratio needs an optional instead, since 0 dB lies within its range of -30 to
    // 150.
    const ProgramOptions none = Parse({}).parsed.options;
    EXPECT_EQ(none.frameRate, 0.0);
    EXPECT_FALSE(none.snrDb.has_value());
    EXPECT_EQ(none.renderFrames, 0);
    EXPECT_FALSE(none.eyeOpening);
}

TEST(CommandLine, TheChannelOptionsAreRead)
{
    const ProgramOptions none = Parse({}).parsed.options;
    EXPECT_FALSE(none.density.has_value()) << "the ideal target by default";
    EXPECT_FALSE(none.taps.has_value());
    // The lowest density and tap count together, then the highest of both below. The second line
    // also gives --taps before --density, so the rule that the one needs the other can be applied
    // only after all words are read.
    const ProgramOptions ends = Parse({"--density", "0.5", "--taps", "3"}).parsed.options;
    EXPECT_EQ(ends.density, 0.5);
    EXPECT_EQ(ends.taps, 3);
    const ProgramOptions other = Parse({"--taps=63", "--density=5"}).parsed.options;
    EXPECT_EQ(other.density, 5.0);
    EXPECT_EQ(other.taps, 63) << "in either order";
}

TEST(CommandLine, PartialResponseOptionsAreRead)
{
    // One command line and the values expected from it. The seed is optional because 0 is a seed
    // of its own and cannot stand for "not given".
    struct Case {
        std::vector<const char*> arguments;
        PartialResponseTarget target;
        double jitter;
        bool density;
        std::optional<uint32_t> seed;
        std::string exportWaveform;
    };
    // The first row fixes the defaults. The others reach the ends of the ranges: jitter 0 and 50,
    // seed 0 and 4294967295, the largest 32-bit value. "EPR4" shows that the case of a target's
    // name does not matter, and "persistence" names the view that is used without the option.
    const Case cases[] = {
        {{}, PartialResponseTarget::E2pr4, 0, false, std::nullopt, ""},
        {{"--target", "pr4", "--jitter", "2.5", "--view", "density", "--seed", "0",
             "--export-waveform", "-"},
            PartialResponseTarget::Pr4, 2.5, true, 0u, "-"},
        {{"--target", "EPR4", "--jitter", "50", "--view", "persistence", "--seed", "4294967295",
             "--export-waveform", "w.csv"},
            PartialResponseTarget::Epr4, 50, false, 4294967295u, "w.csv"},
        {{"--target", "e2pr4", "--jitter", "0", "--seed", "1"}, PartialResponseTarget::E2pr4, 0,
            false, 1u, ""},
    };
    for (const Case& c : cases) {
        const Outcome o = Parse(c.arguments);
        ASSERT_FALSE(o.parsed.exitStatus.has_value()) << o.err;
        const ProgramOptions& p = o.parsed.options;
        EXPECT_EQ(p.target, c.target);
        EXPECT_EQ(p.jitterPercent, c.jitter);
        EXPECT_EQ(p.densityView, c.density);
        EXPECT_EQ(p.seed, c.seed);
        EXPECT_EQ(p.exportWaveform, c.exportWaveform);
    }
}

TEST(CommandLine, BadPartialResponseValuesAreUsageErrorsOfOneLine)
{
    // A seed is plain decimal digits, so a sign is refused even in "+3", and so is "0x10".
    // 4294967296 is one more than 32 bits hold and must be an error, not wrap round to 0. Jitter
    // fails just past either end, at 50.5 and -0.1, and also for "nan", which compares false with
    // both ends of a range.
    const std::vector<std::vector<const char*>> cases = {
        {"--target", "pr5"},
        {"--target", ""},
        {"--jitter", "50.5"},
        {"--jitter", "-0.1"},
        {"--jitter", "nan"},
        {"--view", "heat"},
        {"--seed", "-1"},
        {"--seed", "+3"},
        {"--seed", "4294967296"},
        {"--seed", "0x10"},
        {"--export-waveform", ""},
    };
    for (const auto& arguments : cases) {
        const Outcome o = Parse(arguments);
        EXPECT_EQ(o.parsed.exitStatus, kExitUsage) << arguments[0] << " " << arguments[1];
        EXPECT_EQ(CountLines(o.err), 1) << o.err;
        // The option's name must follow the prefix at once, so the message is about the option
        // given and not about some other rule.
        EXPECT_EQ(o.err.rfind(std::string("eyediagram: ") + arguments[0], 0), 0u) << o.err;
    }
}

// --error-rate's own mistakes, and its options where they do not belong:
// one line each, with the hint, status 2, as every other mistake.
TEST(CommandLine, EveryErrorRateMistakeIsOneLineWithItsHintAndStatus2)
{
    // The first rows use the run's options without --error-rate; the later ones give the mode bad
    // values or options that belong to another mode. A sweep counts both of its ends: 0:100:0.5
    // has 100 / 0.5 + 1 = 201 SNRs, one over the limit, and 6:16:0.01 has 1001. FROM equal to TO
    // is refused like a falling sweep. ".png" fails because nothing stands before the extension.
    // --bathtub accepts one SNR only, so a valid sweep is an error beside it.
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--snr", "6:16:1"}, "--snr '6:16:1' is a sweep, and only --error-rate measures one"},
        {{"--render", "3", "--output", "a.png", "--snr", "6:16:1"}, "is a sweep"},
        {{"--bits", "1000"}, "--bits goes with --error-rate"},
        {{"--errors", "10"}, "--errors goes with --error-rate"},
        {{"--threads", "2"}, "--threads goes with --error-rate"},
        {{"--plot", "a.png"}, "--plot goes with --error-rate"},
        {{"--bathtub"}, "--bathtub goes with --error-rate"},
        {{"--target", "all"}, "--target all goes with --error-rate"},
        {{"--error-rate"}, "an error-rate run needs --snr DB, or --snr FROM:TO:STEP"},
        {{"--error-rate", "--snr", "16:6:1"},
            "--snr FROM:TO:STEP needs FROM below TO, not '16:6:1'"},
        {{"--error-rate", "--snr", "6:6:1"}, "needs FROM below TO"},
        {{"--error-rate", "--snr", "6:16:0"}, "--snr FROM:TO:STEP needs a STEP above 0 dB"},
        {{"--error-rate", "--snr", "6:16:-1"}, "needs a STEP above 0 dB"},
        {{"--error-rate", "--snr", "0:100:0.5"}, "--snr '0:100:0.5' is more than 200 SNRs"},
        {{"--error-rate", "--snr", "6:16:0.01"}, "is more than 200 SNRs"},
        {{"--error-rate", "--snr", "6:16"}, "--snr takes a sweep FROM:TO:STEP in dB"},
        {{"--error-rate", "--snr", "6:16:1:2"}, "not '6:16:1:2'"},
        {{"--error-rate", "--snr", "-31:16:1"}, "FROM and TO from -30 to 150"},
        {{"--error-rate", "--snr", "6:x:1"}, "not '6:x:1'"},
        {{"--error-rate", "--snr", "151"}, "--snr takes an SNR from -30 to 150 dB"},
        {{"--error-rate", "--snr", "12", "--bits", "0"},
            "--bits takes a whole number of bits from 1 to 1e18, not '0'"},
        {{"--error-rate", "--snr", "12", "--bits", "2.5"}, "not '2.5'"},
        {{"--error-rate", "--snr", "12", "--bits", "-5"}, "not '-5'"},
        {{"--error-rate", "--snr", "12", "--errors", "0"},
            "--errors takes a whole number of errors from 1"},
        {{"--error-rate", "--snr", "12", "--threads", "0"},
            "--threads takes a whole number of threads from 1 to 4096, not '0'"},
        {{"--error-rate", "--snr", "12", "--threads", "4097"}, "not '4097'"},
        {{"--error-rate", "--snr", "6:16:1", "--bathtub"},
            "--bathtub measures at one SNR, not a sweep '6:16:1'"},
        {{"--error-rate", "--snr", "12", "--plot", "rates.jpg"},
            "--plot takes the name of a .png or .svg file, not 'rates.jpg'"},
        {{"--error-rate", "--snr", "12", "--plot", ".png"}, "not '.png'"},
        {{"--error-rate", "--snr", "12", "--output="}, "--output takes the name of a file"},
        {{"--error-rate", "--snr", "12", "--target", "pr5"},
            "--target takes pr4, epr4, e2pr4 or all, not 'pr5'"},
        {{"--error-rate", "--snr", "12", "--taps", "21"}, "--taps goes with --density"},
        {{"--error-rate", "--snr", "12", "--jitter", "51"}, "--jitter takes a percentage"},
        {{"--error-rate", "--render", "3", "--output", "a.png"},
            "--render and --error-rate do not go together"},
        {{"--error-rate", "--eye-opening"}, "--eye-opening and --error-rate do not go together"},
        {{"--export-waveform", "-", "--error-rate"},
            "--export-waveform and --error-rate do not go together"},
        {{"--error-rate", "--snr", "12", "--frame-rate", "30"},
            "--frame-rate paces the window, and --error-rate has none"},
        {{"--error-rate", "--snr", "12", "--palette", "p.pal"},
            "--palette is the picture's, and --error-rate draws none"},
        {{"--error-rate", "--snr", "12", "--view", "density"}, "--view is the picture's"},
        {{"--error-rate=yes"}, "--error-rate takes no value"},
    };
    for (const auto& [arguments, phrase] : cases) {
        const Outcome o = Parse(arguments);
        // The phrase labels the row here, since most rows begin with the same word, --error-rate.
        SCOPED_TRACE(phrase);
        EXPECT_EQ(o.parsed.exitStatus, kExitUsage);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(CountLines(o.err), 1) << o.err;
        EXPECT_EQ(o.err.rfind("eyediagram: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(phrase), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("(see 'eyediagram --help')\n"), std::string::npos) << o.err;
    }
}

TEST(CommandLine, TheErrorRateRunsOptionsAreRead)
{
    // Sets nearly every option of the mode at once, so that a value stored in the wrong field
    // shows up. "1e6" is accepted for --bits because it is a whole number, unlike 2.5, and the
    // ending ".SVG" is recognised in capitals while the name is kept as typed.
    const Outcome o = Parse({"--error-rate", "--snr", "6:16:1", "--target", "all", "--density",
        "2.5", "--taps", "31", "--jitter", "5", "--seed", "7", "--bits", "1e6", "--errors", "50",
        "--threads", "3", "--output", "r.csv", "--plot", "r.SVG"});
    ASSERT_FALSE(o.parsed.exitStatus.has_value()) << o.err;
    // Must hold before the dereference below.
    ASSERT_TRUE(o.parsed.options.errorRate.has_value());
    const ErrorRateOptions& e = *o.parsed.options.errorRate;
    // "all" becomes the three targets in this order; the vectors are compared element by element,
    // so the order counts.
    EXPECT_EQ(e.targets,
        (std::vector<PartialResponseTarget>{PartialResponseTarget::Pr4, PartialResponseTarget::Epr4,
            PartialResponseTarget::E2pr4}));
    // The sweep includes TO: 6:16:1 gives (16 - 6) / 1 + 1 = 11 values.
    EXPECT_EQ(e.snrsDb, (std::vector<double>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    ASSERT_TRUE(e.lorentzian.has_value());
    EXPECT_EQ(e.lorentzian->density, 2.5);
    EXPECT_EQ(e.lorentzian->taps, 31);
    EXPECT_EQ(e.jitterPercent, 5);
    EXPECT_EQ(e.seed, 7u);
    EXPECT_EQ(e.rule.maxBits, 1'000'000u);
    EXPECT_EQ(e.rule.maxErrors, 50u);
    EXPECT_EQ(e.threads, 3u);
    EXPECT_EQ(e.output, "r.csv");
    EXPECT_EQ(e.plot, "r.SVG");
    EXPECT_FALSE(e.bathtub);
    // In this mode the ratio and the density go into ErrorRateOptions, and the fields that the
    // picture modes use stay empty.
    EXPECT_FALSE(o.parsed.options.snrDb.has_value()) << "no noise on a waveform";
    EXPECT_FALSE(o.parsed.options.density.has_value());

    // The options are copied out of the temporary result, which is gone after this statement.
    const ErrorRateOptions defaults
        = *Parse({"--error-rate", "--snr", "12"}).parsed.options.errorRate;
    EXPECT_EQ(defaults.targets, std::vector<PartialResponseTarget>{PartialResponseTarget::E2pr4});
    EXPECT_EQ(defaults.snrsDb, std::vector<double>{12});
    EXPECT_FALSE(defaults.lorentzian.has_value()) << "the ideal channel";
    // With no density given there are no settings to look at, so this reads the tap count that a
    // default LorentzianSettings carries.
    EXPECT_EQ(defaults.lorentzian.value_or(LorentzianSettings{}).taps, kDefaultEqualiserTaps);
    EXPECT_EQ(defaults.jitterPercent, 0);
    EXPECT_EQ(defaults.seed, 1u);
    EXPECT_EQ(defaults.rule.maxBits, 1'000'000'000u);
    EXPECT_EQ(defaults.rule.maxErrors, 100u);
    // The default depends on the machine, so it is compared with the function's result and not
    // with a number.
    EXPECT_EQ(defaults.threads, error_rate::ProcessorCount());
    EXPECT_EQ(defaults.output, "-");
    EXPECT_EQ(defaults.plot, "");

    // 10^12 bits do not fit in 32 bits, so this line also checks that the count is kept in a wider
    // type on its way through the parser.
    const ErrorRateOptions bathtub
        = *Parse({"--error-rate", "--snr=12.5", "--bathtub", "--density=3", "--bits=1000000000000"})
               .parsed.options.errorRate;
    EXPECT_TRUE(bathtub.bathtub);
    // A single SNR is stored as a list of one, so a run handles it and a sweep alike.
    EXPECT_EQ(bathtub.snrsDb, std::vector<double>{12.5});
    // A density without --taps still brings settings with it, filled up with the default tap
    // count.
    EXPECT_EQ(bathtub.lorentzian->taps, kDefaultEqualiserTaps);
    EXPECT_EQ(bathtub.rule.maxBits, 1'000'000'000'000u);
    // Without --error-rate the whole group is absent, and the same --snr belongs to the waveform's
    // noise.
    EXPECT_FALSE(Parse({"--snr", "12"}).parsed.options.errorRate.has_value());
}

// A sweep's SNRs are the numbers their decimals write: 6.3, as "6.3" reads.
TEST(CommandLine, TheSweepsSnrsAreExact)
{
    // 0.1 has no exact binary form, so adding it up step by step could land beside the double that
    // the written number gives. The values are compared for exact equality with what strtod reads
    // from the text.
    const ErrorRateOptions e
        = *Parse({"--error-rate", "--snr", "6:7:0.1"}).parsed.options.errorRate;
    const char* written[]
        = {"6", "6.1", "6.2", "6.3", "6.4", "6.5", "6.6", "6.7", "6.8", "6.9", "7"};
    // Equal lengths are required first, because the loop uses one index for both lists.
    ASSERT_EQ(e.snrsDb.size(), std::size(written));
    for (size_t i = 0; i < e.snrsDb.size(); ++i)
        EXPECT_EQ(e.snrsDb[i], std::strtod(written[i], nullptr)) << written[i];
    // (69.5 + 30) / 0.5 + 1 = 200, exactly the limit; the refused 0:100:0.5 has one more.
    EXPECT_EQ(
        Parse({"--error-rate", "--snr", "-30:69.5:0.5"}).parsed.options.errorRate->snrsDb.size(),
        200u)
        << "200 SNRs are allowed";
}

}  // namespace
