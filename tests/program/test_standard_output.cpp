// Standard output checked to its last byte, run as a shell runs the built
// program: every mode that writes there fails with one line naming the
// reason and status 1 when it cannot (closed, a full device, a reader that
// has gone), leaves nothing behind in the temporary folder, and a render
// that could never write is refused before its work.
#include "tests/support/run_program.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cerrno>

#include <cstring>

#include <sys/sysmacros.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using run_program::Launch;
using run_program::Outcome;

// Every mode that writes standard output.
const std::vector<std::vector<std::string>> kPrinting = {
    {"--help"},
    {"--version"},
    {"-h"},
    {"--eye-opening"},
    {"--export-waveform", "-"},
    {"--render", "1", "--output", "-"},
};

class StandardOutput : public ScratchFolderTest {
protected:
    // Without a display or a runtime folder, with the test's folder as
    // TMPDIR, so that whatever the program leaves behind shows there.
    Outcome Run(std::vector<std::string> arguments, Launch run) const
    {
        run.arguments = std::move(arguments);
        run.unset.insert(run.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
        run.set.push_back({"QT_QPA_PLATFORM", "xcb"});
        run.set.push_back({"TMPDIR", FFolder});
        run.workingDirectory = FFolder;
        const char* program = std::getenv("EYEDIAGRAM_EXE");
        return run_program::RunProgram(program ? program : "", run);
    }

    // One line naming standard output and the reason, status 1, nothing left.
    void ExpectFailure(const Outcome& o, const std::string& reason) const
    {
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.signal, 0);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_EQ(o.err, "eyediagram: cannot write standard output: " + reason + "\n");
        EXPECT_EQ(o.err.find("'-'"), std::string::npos) << "standard output is named as such";
        EXPECT_EQ(Contents(), std::set<std::string>{}) << "no runtime folder, no temporary";
    }
};

std::string Joined(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

TEST_F(StandardOutput, AClosedStandardOutputFailsEveryModeThatPrints)
{
    Launch closed;
    closed.outClosed = true;
    for (const auto& arguments : kPrinting) {
        SCOPED_TRACE(Joined(arguments));
        ExpectFailure(Run(arguments, closed), "Bad file descriptor");
    }
    // A usage error and a render to a file write nothing there.
    EXPECT_EQ(Run({"--bogus"}, closed).status, 2);
    const Outcome file = Run({"--render", "1", "--output", "eye.png"}, closed);
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(Contents(), std::set<std::string>{"eye.png"});
}

// The full device takes no byte: the reason is named, late or not. The
// device is a node of the test's own (root may make one), in a folder of
// its own beside the one the program runs in, which must stay empty.
TEST_F(StandardOutput, AFullDeviceFailsEveryModeThatPrints)
{
    std::string folder
        = (std::filesystem::temp_directory_path() / "eyediagram-full-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string device = folder + "/full";
    const bool made = ::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 7)) == 0;
    const int failure = errno;
    const auto cleanUp = [&] {
        ::unlink(device.c_str());
        ::rmdir(folder.c_str());
    };
    if (!made) {
        cleanUp();
        GTEST_SKIP() << "no device node can be made here: " << std::strerror(failure);
    }
    Launch full;
    full.outPath = device;
    for (const auto& arguments : kPrinting) {
        SCOPED_TRACE(Joined(arguments));
        ExpectFailure(Run(arguments, full), "No space left on device");
    }
    cleanUp();
}

// A pipe whose reader has gone (`| true`): a failed write, not a signal
// that ends the program before it removes its runtime folder.
TEST_F(StandardOutput, AReaderThatHasGoneIsAWriteFailureAndLeavesNothing)
{
    Launch gone;
    gone.outReaderGone = true;
    for (const auto& arguments : kPrinting) {
        SCOPED_TRACE(Joined(arguments));
        ExpectFailure(Run(arguments, gone), "Broken pipe");
    }
}

// Standard output that is closed is refused before the work: a render that
// would take hours fails at once.
TEST_F(StandardOutput, AHugeRenderToAClosedStandardOutputFailsAtOnce)
{
    Launch closed;
    closed.outClosed = true;
    closed.timeout = std::chrono::seconds(30);
    ExpectFailure(Run({"--render", "1000000000", "--output", "-"}, closed), "Bad file descriptor");
}

}  // namespace
