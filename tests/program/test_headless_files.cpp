// The render's files as a careful tool handles them, run as a shell runs the
// built program: what is not a regular file is refused and left as it was,
// "-" is standard output, names are bytes, a run without XDG_RUNTIME_DIR is
// quiet, a long render shows its progress on a terminal only, and a quit
// signal during it leaves no file.
#include "tests/support/run_program.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using run_program::Launch;
using run_program::Outcome;

class HeadlessFiles : public ScratchFolderTest {
protected:
    // Without a display, in the test's folder, with the folder as TMPDIR so
    // that whatever the program leaves behind shows there.
    Outcome Render(std::vector<std::string> arguments, Launch run = {}) const
    {
        run.arguments = std::move(arguments);
        run.unset.insert(run.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY"});
        run.set.push_back({"QT_QPA_PLATFORM", "xcb"});
        run.set.push_back({"TMPDIR", FFolder});
        run.workingDirectory = FFolder;
        const char* program = std::getenv("EYEDIAGRAM_EXE");
        return run_program::RunProgram(program ? program : "", run);
    }
};

int Lines(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(HeadlessFiles, AnOutputThatIsNotARegularFileIsRefusedAndLeftAsItWas)
{
    ASSERT_EQ(::mkfifo(Path("fifo.png").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(Path("folder.png").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("fifo.png", Path("link.png").c_str()), 0);
    std::vector<std::string> names = {"fifo.png", "folder.png", "link.png"};
    // A device node of our own, with the null device's numbers, made inside
    // the test's folder.
    if (::geteuid() == 0 && ::mknod(Path("device").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0)
        names.push_back("device");
    const std::set<std::string> before = Contents();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        struct stat was {};
        ASSERT_EQ(::lstat(Path(name).c_str(), &was), 0);
        const Outcome o = Render({"--render", "3", "--output", name});
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(Lines(o.err), 1) << o.err;
        EXPECT_EQ(o.err.rfind("eyediagram: cannot write '" + name + "'", 0), 0u) << o.err;
        struct stat is {};
        ASSERT_EQ(::lstat(Path(name).c_str(), &is), 0);
        EXPECT_EQ(is.st_ino, was.st_ino);
        EXPECT_EQ(is.st_mode, was.st_mode);
        EXPECT_EQ(Contents(), before);
    }
}

TEST_F(HeadlessFiles, ALinkToARegularFileStaysALink)
{
    Put("real.png", "old");
    ASSERT_EQ(::symlink("real.png", Path("link.png").c_str()), 0);
    const Outcome o = Render({"--render", "3", "--output", "link.png"});
    ASSERT_EQ(o.status, 0) << o.err;
    struct stat info {};
    ASSERT_EQ(::lstat(Path("link.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Read(Path("real.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(Contents(), (std::set<std::string>{"link.png", "real.png"}));
}

TEST_F(HeadlessFiles, DashWritesThePngToStandardOutput)
{
    const Outcome file = Render({"--render", "5", "--snr", "20", "--output", "eye.png"});
    const Outcome piped = Render({"--render", "5", "--snr", "20", "--output", "-"});
    ASSERT_EQ(file.status, 0) << file.err;
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(piped.out == Read(Path("eye.png"))) << "the same bytes as the file";
    EXPECT_EQ(Contents(), std::set<std::string>{"eye.png"}) << "no file named '-'";

    // A terminal gets no PNG bytes: one line, status 1, before the work.
    Launch terminal;
    terminal.outOnTerminal = true;
    const Outcome shown = Render({"--render", "5", "--output", "-"}, terminal);
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.out, "");
    EXPECT_EQ(Lines(shown.err), 1) << shown.err;
    EXPECT_NE(shown.err.find("terminal"), std::string::npos) << shown.err;
}

TEST_F(HeadlessFiles, NamesAreBytes)
{
    std::string palette(1024, '\0');
    for (size_t k = 0; k < palette.size(); ++k)
        palette[k] = char(5 * k + 1);
    Put("pal\xe9.pal", palette);
    Put("plain.pal", palette);
    const Outcome bytes
        = Render({"--palette", "pal\xe9.pal", "--render", "4", "--output", "\xff\xfe.png"});
    const Outcome plain
        = Render({"--palette", "plain.pal", "--render", "4", "--output", "plain.png"});
    ASSERT_EQ(bytes.status, 0) << bytes.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(Contents(),
        (std::set<std::string>{"pal\xe9.pal", "plain.pal", "plain.png", "\xff\xfe.png"}));
    EXPECT_TRUE(Read(Path("\xff\xfe.png")) == Read(Path("plain.png")))
        << "the palette under its own name was read";

    const Outcome missing
        = Render({"--palette", "gone\xe9.pal", "--render", "1", "--output", "x.png"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("$'gone\\xe9.pal'"), std::string::npos)
        << "named by its bytes, as the shell would quote them: " << missing.err;
}

// A name or a word with control bytes in it is quoted as the shell would:
// the message stays one line, with no raw control byte for the terminal.
TEST_F(HeadlessFiles, ANameWithControlBytesIsQuotedOnTheOneLine)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string phrase;
    };
    const Case cases[] = {
        {{"--render", "1", "--output", "no\ndir/x.png"}, 1, "cannot write $'no\\ndir/x.png': "},
        {{"--export-waveform", "no\ndir/\x1b[2Jw.csv"}, 1,
            "cannot write $'no\\ndir/\\e[2Jw.csv': "},
        {{"--palette", "a\tb\x1b.pal", "--eye-opening"}, 1, "palette file $'a\\tb\\e.pal' "},
        {{"--fo\x1bo"}, 2, "unknown option $'--fo\\eo'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase);
        const Outcome o = Render(c.arguments);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(Lines(o.err), 1) << o.err;
        EXPECT_NE(o.err.find(c.phrase), std::string::npos) << o.err;
        EXPECT_EQ(std::count_if(o.err.begin(), o.err.end() - 1,
                      [](char b) { return (unsigned char)b < 0x20 || (unsigned char)b == 0x7f; }),
            0)
            << o.err;
        EXPECT_EQ(Contents(), std::set<std::string>{});
    }
}

// An output that can never be written is refused before the work: a
// render that would take hours fails at once.
TEST_F(HeadlessFiles, AHugeRenderIntoAMissingFolderFailsAtOnce)
{
    Launch run;
    run.timeout = std::chrono::seconds(30);
    const Outcome o = Render({"--render", "1000000000", "--output", Path("missing/x.png")}, run);
    ASSERT_TRUE(o.finished) << "still rendering";
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
        "eyediagram: cannot write '" + Path("missing/x.png") + "': No such file or directory\n");
    EXPECT_EQ(Contents(), std::set<std::string>{});
}

TEST_F(HeadlessFiles, ARunWithoutXdgRuntimeDirIsQuietAndLeavesNothingBehind)
{
    Launch run;
    run.unset.push_back("XDG_RUNTIME_DIR");
    const Outcome o = Render({"--render", "3", "--output", "eye.png"}, run);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(Contents(), std::set<std::string>{"eye.png"});
}

// Some seconds of frames on a fast machine, more on a slow or loaded one.
const std::string kLongRender = "200000";

TEST_F(HeadlessFiles, ALongRenderShowsItsProgressOnATerminalOnly)
{
    Launch terminal;
    terminal.errOnTerminal = true;
    const Outcome shown = Render({"--render", kLongRender, "--output", "eye.png"}, terminal);
    ASSERT_TRUE(shown.finished);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.err.find("\reyediagram: rendering "), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("% done, "), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(" s left"), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.find('\n'), std::string::npos) << "one line, updated in place";
    ASSERT_GE(shown.err.size(), 4u);
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\x1b[K") << "cleared at the end";
    const std::string picture = Read(Path("eye.png"));

    const Outcome piped = Render({"--render", kLongRender, "--output", "eye.png"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(Read(Path("eye.png")) == picture);

    const Outcome brief = Render({"--render", "30", "--output", "eye.png"}, terminal);
    EXPECT_EQ(brief.status, 0);
    EXPECT_EQ(brief.err, "") << "a short render shows nothing";
}

TEST_F(HeadlessFiles, AQuitSignalDuringARenderLeavesNoFile)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        Launch run;
        run.errOnTerminal = true;
        run.unset.push_back("XDG_RUNTIME_DIR");
        bool sent = false;
        run.watchErr = [&](pid_t program, const std::string& err) {
            if (!sent && err.find("% done") != std::string::npos) {
                ::kill(program, signal);
                sent = true;
            }
        };
        const Outcome o = Render({"--render", "1000000000", "--output", "eye.png"}, run);
        ASSERT_TRUE(o.finished);
        ASSERT_TRUE(sent) << o.err;
        EXPECT_EQ(o.signal, signal) << "status " << o.status << ": " << o.err;
        EXPECT_EQ(Contents(), std::set<std::string>{})
            << "no file, no temporary, no runtime folder";
        EXPECT_EQ(o.err.substr(o.err.size() - 4), "\r\x1b[K") << "the line cleared";
    }
}

// A signal that ends the program outright (here SIGUSR1, SIGALRM) still
// removes its private runtime folder, and ends it as it would have.
TEST_F(HeadlessFiles, ASignalThatEndsARenderLeavesNoRuntimeFolder)
{
    for (const int signal : {SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(strsignal(signal));
        Launch run;
        run.errOnTerminal = true;
        run.unset.push_back("XDG_RUNTIME_DIR");
        bool sent = false;
        run.watchErr = [&](pid_t program, const std::string& err) {
            if (!sent && err.find("% done") != std::string::npos) {
                ::kill(program, signal);
                sent = true;
            }
        };
        const Outcome o = Render({"--render", "1000000000", "--output", "eye.png"}, run);
        ASSERT_TRUE(o.finished);
        ASSERT_TRUE(sent) << o.err;
        EXPECT_EQ(o.signal, signal) << "status " << o.status << ": " << o.err;
        EXPECT_EQ(Contents(), std::set<std::string>{}) << "no file, no runtime folder";
    }
}

}  // namespace
