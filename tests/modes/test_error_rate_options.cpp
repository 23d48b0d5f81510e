// The error-rate reader as a program of its own calls it: the same options
// as `eyediagram --error-rate` reads, its own name in the help, the version
// and every message.
#include "modes/command_line.h"
#include "modes/error_rate_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the command-line reader through in-memory streams and compares what it hands back: the
// options, the exit status and the text on each stream. Read puts the program's name before the
// arguments and gathers the results into an Outcome, which the tests examine. One test gives the
// same arguments to ParseCommandLine as well and holds the two readers to equal options; the
// others pin the help, the version and the refusals. The strings in this constant reappear
// literally in the expected texts, so the two must change together.
const ErrorRateProgram kProgram{"eyediagram-mpi", "9.8.7", "Measures bit-error rates."};

struct Outcome {
    ErrorRateCommandLine read;
    std::string out, err;
};

Outcome Read(std::vector<const char*> arguments)
{
    // Slot 0 of an argument vector is the program's name, as in main; the insertion also means an
    // empty list still reaches the reader as one argument.
    arguments.insert(arguments.begin(), "eyediagram-mpi");
    std::ostringstream out, err;
    // The two strings start empty because the streams hold their text only once the reader has
    // returned.
    Outcome outcome{ReadErrorRateCommandLine(
                        static_cast<int>(arguments.size()), arguments.data(), kProgram, out, err),
        {}, {}};
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

void ExpectSameOptions(const ErrorRateOptions& a, const ErrorRateOptions& b)
{
    EXPECT_EQ(a.targets, b.targets);
    EXPECT_EQ(a.lorentzian.has_value(), b.lorentzian.has_value());
    // A setting present on one side only has already failed the comparison above; this guard keeps
    // the empty one from being dereferenced.
    if (a.lorentzian && b.lorentzian) {
        EXPECT_EQ(a.lorentzian->density, b.lorentzian->density);
        EXPECT_EQ(a.lorentzian->taps, b.lorentzian->taps);
    }
    EXPECT_EQ(a.jitterPercent, b.jitterPercent);
    EXPECT_EQ(a.snrsDb, b.snrsDb);
    EXPECT_EQ(a.bathtub, b.bathtub);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.rule.maxBits, b.rule.maxBits);
    EXPECT_EQ(a.rule.maxErrors, b.rule.maxErrors);
    EXPECT_EQ(a.threads, b.threads);
    EXPECT_EQ(a.output, b.output);
    EXPECT_EQ(a.plot, b.plot);
}

TEST(ErrorRateCommandLine, ReadsWhatTheDesktopsErrorRateRunReads)
{
    const std::vector<std::vector<const char*>> cases = {
        {"--target", "all", "--snr", "6:16:1", "--seed", "7"},
        {"--snr=12", "--bathtub", "--density", "2.5", "--taps", "31", "--jitter", "5"},
        {"-snr", "3:4:0.25", "--bits", "1e7", "--errors", "20", "--threads", "2", "--output",
            "r.csv", "--plot", "r.png", "--target", "EPR4"},
    };
    for (const auto& arguments : cases) {
        const Outcome alone = Read(arguments);
        ASSERT_FALSE(alone.read.exitStatus.has_value()) << alone.err;
        std::vector<const char*> desktop = {"eyediagram", "--error-rate"};
        desktop.insert(desktop.end(), arguments.begin(), arguments.end());
        std::ostringstream out, err;
        const ParsedCommandLine parsed
            = ParseCommandLine(static_cast<int>(desktop.size()), desktop.data(), out, err);
        // An assertion rather than an expectation, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.options.errorRate.has_value()) << err.str();
        ExpectSameOptions(alone.read.options, *parsed.options.errorRate);
    }
}

TEST(ErrorRateCommandLine, HelpAndVersionNameTheProgram)
{
    const Outcome help = Read({"--help"});
    EXPECT_EQ(help.read.exitStatus, kExitSuccess);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind("Usage: eyediagram-mpi [options]\nMeasures bit-error rates.\n", 0), 0u)
        << help.out;
    for (const char* option : {"--snr <DB>", "--bits <B>", "--threads <N>", "--bathtub", "--plot"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.out.find("--render"), std::string::npos) << "the eye's own are not offered";
    const Outcome version = Read({"-v"});
    EXPECT_EQ(version.read.exitStatus, kExitSuccess);
    EXPECT_EQ(version.out, "eyediagram-mpi 9.8.7\n");
}

TEST(ErrorRateCommandLine, AMistakeIsOneLineInTheProgramsName)
{
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{}, "an error-rate run needs --snr"},
        {{"--error-rate", "--snr", "12"}, "unknown option '--error-rate'"},
        {{"--snr", "12", "-platform", "offscreen"}, "unknown option '-platform'"},
        {{"--snr", "12", "--render", "3"}, "unknown option '--render'"},
        {{"--snr", "6:16:1", "--bathtub"}, "--bathtub measures at one SNR"},
        {{"--snr", "12", "--threads", "0"}, "--threads takes a whole number of threads"},
    };
    for (const auto& [arguments, phrase] : cases) {
        const Outcome o = Read(arguments);
        EXPECT_EQ(o.read.exitStatus, kExitUsage) << phrase;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("eyediagram-mpi: " + phrase, 0), 0u) << o.err;
        // The first newline must be the last character, which makes the message exactly one line.
        // Empty text would give npos on both sides, so it is the prefix check above that rules it
        // out.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
        EXPECT_NE(o.err.find(" (see 'eyediagram-mpi --help')\n"), std::string::npos) << o.err;
    }
}

}  // namespace
