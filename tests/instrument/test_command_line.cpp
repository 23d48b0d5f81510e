// The command line: our options answered without a window, the toolkit's
// let through, and every mistake a usage error.
#include "instrument/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test hands a list of arguments to Parse, which runs ParseCommandLine against string streams
// and returns its result beside the text written to each stream. The tests then read three things
// together: the exit status, the two texts and the options. An empty exitStatus means the program
// carries on; a value means it ends with that status. Each call builds its own streams and
// Outcome, so the cases share no state and can come in any order.
struct Outcome {
    ParsedCommandLine parsed;
    std::string out;
    std::string err;
};

// Takes the list by value because it puts the program's name in front of it; the tests list only
// what a user would type after that name.
Outcome Parse(std::vector<const char*> arguments)
{
    // Argument 0 is the program's name by convention, so Parse({}) passes a count of 1, and a
    // case's first argument lands at index 1.
    arguments.insert(arguments.begin(), "eyediagram");
    std::ostringstream out, err;
    Outcome outcome{
        ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err), {}, {}};
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// Counts newlines, so a last line without one is not counted: "a\nb" gives 1.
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
    EXPECT_FALSE(o.parsed.exitStatus.has_value());
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

TEST(CommandLine, VersionNamesTheProgramAndItsVersion)
{
    for (const char* spelling : {"--version", "-v"}) {
        const Outcome o = Parse({spelling});
        EXPECT_EQ(o.parsed.exitStatus, kExitSuccess) << spelling;
        EXPECT_EQ(o.out, std::string("eyediagram ") + EYEDIAGRAM_VERSION + "\n") << spelling;
        EXPECT_EQ(o.err, "");
    }
}

TEST(CommandLine, HelpShowsUsageAndOurOptionsOnly)
{
    for (const char* spelling : {"--help", "-h"}) {
        const Outcome o = Parse({spelling});
        EXPECT_EQ(o.parsed.exitStatus, kExitSuccess) << spelling;
        // rfind from position 0 can match only at the very start, so a result of 0 means that the
        // text begins with this line.
        EXPECT_EQ(o.out.rfind("Usage: eyediagram [options]\n", 0), 0u) << o.out;
        EXPECT_NE(o.out.find("--version"), std::string::npos);
        EXPECT_EQ(o.out.find("platform"), std::string::npos) << "the toolkit's options stay hidden";
        EXPECT_EQ(o.err, "");
    }
}

TEST(CommandLine, ToolkitOptionsPassThrough)
{
    // The values that stand alone, such as "offscreen" and ":3", must be taken together with the
    // option before them; by themselves they would be stray arguments, like picture.png in the
    // next test.
    const std::vector<std::vector<const char*>> cases = {
        {"-platform", "offscreen"},
        {"--platform", "xcb"},
        {"-display", ":3"},
        {"-style=fusion"},
        {"-reverse"},
        {"-platform", "wayland", "-qwindowgeometry", "600x400+0+0"},
    };
    for (const auto& arguments : cases) {
        const Outcome o = Parse(arguments);
        EXPECT_FALSE(o.parsed.exitStatus.has_value()) << arguments[0] << ": " << o.err;
        EXPECT_EQ(o.err, "");
    }
}

TEST(CommandLine, MistakesAreUsageErrorsOfOneLineAndAHint)
{
    // One case for each kind of mistake: an unknown long option, an unknown short one, a stray
    // argument, a missing value, and a value for an option that takes none.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"},
        {"-x"},
        {"picture.png"},
        {"-platform"},  // the toolkit's option without its value
        {"--version=2"},
    };
    for (const auto& arguments : cases) {
        const Outcome o = Parse(arguments);
        EXPECT_EQ(o.parsed.exitStatus, kExitUsage) << arguments[0];
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(CountLines(o.err), 2) << o.err;
        EXPECT_EQ(o.err.rfind("eyediagram: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find("Try 'eyediagram --help'"), std::string::npos) << o.err;
    }
}

TEST(CommandLine, InstrumentOptionsAreRead)
{
    // --render and --output are given together because either one alone is a usage error.
    const Outcome o = Parse({"--frame-rate", "59.94", "--snr", "-3", "--palette", "fire.pal",
        "--render", "12", "--output", "eye.png", "--eye-opening"});
    ASSERT_FALSE(o.parsed.exitStatus.has_value()) << o.err;
    const ProgramOptions& p = o.parsed.options;
    EXPECT_EQ(p.frameRate, 59.94);
    EXPECT_EQ(p.snrDb, -3.0) << "a negative ratio is a value, not an option";
    EXPECT_EQ(p.paletteFile, "fire.pal");
    EXPECT_EQ(p.renderFrames, 12);
    EXPECT_EQ(p.outputFile, "eye.png");
    EXPECT_TRUE(p.eyeOpening);

    // For frameRate and renderFrames 0 can mean "not given", since a 0 on the command line is
    // refused. A ratio may be negative, so its absence is an empty optional instead.
    const ProgramOptions none = Parse({}).parsed.options;
    EXPECT_EQ(none.frameRate, 0.0);
    EXPECT_FALSE(none.snrDb.has_value());
    EXPECT_EQ(none.renderFrames, 0);
    EXPECT_FALSE(none.eyeOpening);
}

TEST(CommandLine, BadInstrumentValuesAreUsageErrorsOfOneLine)
{
    // A frame count must be a whole number above 0, and numbers must be finite. Every case has at
    // least two arguments, which the failure message below relies on.
    const std::vector<std::vector<const char*>> cases = {
        {"--render", "-3", "--output", "eye.png"},
        {"--render", "0", "--output", "eye.png"},
        {"--render", "2.5", "--output", "eye.png"},
        {"--render", "5"},
        {"--output", "eye.png"},
        {"--snr", "loud"},
        {"--snr", "nan"},
        {"--frame-rate", "-1"},
        {"--frame-rate", "0"},
        {"--frame-rate", "inf"},
        {"--palette", ""},
    };
    for (const auto& arguments : cases) {
        const Outcome o = Parse(arguments);
        EXPECT_EQ(o.parsed.exitStatus, kExitUsage) << arguments[0] << " " << arguments[1];
        EXPECT_EQ(o.out, "");
        // One line here, without the hint that follows the mistakes in the options themselves.
        EXPECT_EQ(CountLines(o.err), 1) << o.err;
        EXPECT_EQ(o.err.rfind("eyediagram: --", 0), 0u) << o.err;
    }
}

TEST(CommandLine, PartialResponseOptionsAreRead)
{
    struct Case {
        std::vector<const char*> arguments;
        PartialResponseTarget target;
        double jitter;
        bool density;
        // Optional, so that a given seed of 0 differs from no seed.
        std::optional<uint32_t> seed;
        std::string exportWaveform;
    };
    // The first row, with no arguments, pins the defaults. The others reach the ends of the
    // ranges, jitter 0 and 50 and seeds 0 and 4294967295 (2^32 - 1), and name targets in capitals
    // and in small letters.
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
    // Several values lie just outside the range: 50.5 above 50, -0.1 below 0, and 4294967296,
    // which would wrap to 0 in 32 bits.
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
        // The message must open with the very option at fault, as in "eyediagram: --seed".
        EXPECT_EQ(o.err.rfind(std::string("eyediagram: ") + arguments[0], 0), 0u) << o.err;
    }
}

}  // namespace
