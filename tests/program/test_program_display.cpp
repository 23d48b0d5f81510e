// What counts as a display for the window: the offscreen platform named in
// the environment or on the command line (either way of writing -platform)
// runs the program with neither DISPLAY nor WAYLAND_DISPLAY set, and
// -display names one to try; nothing named is one line and status 1.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using run_program::Launch;
using run_program::Outcome;

Outcome RunWindow(std::vector<std::string> arguments, const char* platform)
{
    Launch run;
    run.arguments = std::move(arguments);
    run.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
    if (platform)
        run.set.push_back({"QT_QPA_PLATFORM", platform});
    // Long enough after it is up to be sure it did not end by itself;
    // SIGTERM then closes the window, and the program ends with status 0.
    run.terminateAfter = std::chrono::milliseconds(1500);
    run.timeout = std::chrono::seconds(60);
    const char* program = std::getenv("EYEDIAGRAM_EXE");
    return run_program::RunProgram(program ? program : "", run);
}

TEST(ProgramDisplay, TheOffscreenPlatformCountsAsADisplay)
{
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "offscreen"},
        {{"-platform", "offscreen"}, nullptr},
        {{"-platform=offscreen"}, nullptr},
        {{"--platform=offscreen"}, nullptr},
    };
    for (const auto& [arguments, platform] : cases) {
        SCOPED_TRACE(arguments.empty() ? std::string("QT_QPA_PLATFORM") : arguments[0]);
        const Outcome o = RunWindow(arguments, platform);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.signal, 0);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err.find("no display"), std::string::npos) << o.err;
    }
}

// -display names X11's display as DISPLAY would: the program tries it,
// and one that is not there fails as a display that cannot be opened does.
TEST(ProgramDisplay, TheDisplayOptionCountsAsADisplay)
{
    const std::vector<std::string> cases[] = {
        {"-display", ":65001"},
        {"--display", ":65001"},
        {"-display=:65001"},
        {"--display=:65001"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[0]);
        const Outcome o = RunWindow(arguments, nullptr);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err.find("no display to open"), std::string::npos) << o.err;
        EXPECT_EQ(o.err.rfind("eyediagram: cannot open the display", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(":65001"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

TEST(ProgramDisplay, NoDisplayAtAllIsOneLineAndStatus1)
{
    const Outcome o = RunWindow({}, nullptr);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err.rfind("eyediagram: no display to open", 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

}  // namespace
