// Writing files: what may be replaced and what is refused and left as it
// was, links that stay links, no temporary left behind on any failure, and
// "-" for standard output (never binary bytes on a terminal).
#include "files/output_file.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<uint8_t> kBytes = {0x89, 'P', 'N', 'G', 0, 1, 2, 3, 0xFF};

class OutputFile : public ScratchFolderTest {};

std::string AsText(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST_F(OutputFile, WritesAMissingFileAndReplacesARegularOneKeepingItsPermissions)
{
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(Path("new.png"), kBytes, error)) << error;
    EXPECT_EQ(Read(Path("new.png")), AsText(kBytes));

    Put("old.png", "older and longer content");
    ASSERT_EQ(::chmod(Path("old.png").c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileReplacing(Path("old.png"), kBytes, error)) << error;
    EXPECT_EQ(Read(Path("old.png")), AsText(kBytes));
    struct stat info {};
    ASSERT_EQ(::stat(Path("old.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Contents(), (std::set<std::string>{"new.png", "old.png"})) << "no temporary left";
}

TEST_F(OutputFile, ALinkToARegularFileStaysALinkAndItsTargetIsReplaced)
{
    ASSERT_EQ(::mkdir(Path("elsewhere").c_str(), 0755), 0);
    Put("elsewhere/real.png", "old");
    ASSERT_EQ(::symlink("elsewhere/real.png", Path("link.png").c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(Path("link.png"), kBytes, error)) << error;
    struct stat info {};
    ASSERT_EQ(::lstat(Path("link.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Read(Path("elsewhere/real.png")), AsText(kBytes));
    EXPECT_EQ(Contents(), (std::set<std::string>{"elsewhere", "link.png"}));
    EXPECT_EQ(Contents("elsewhere"), (std::set<std::string>{"real.png"}));
}

TEST_F(OutputFile, WhatIsNotARegularFileIsRefusedAndLeftAsItWas)
{
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("fifo", Path("link-to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink("nothing", Path("dangling").c_str()), 0);
    std::vector<std::pair<std::string, std::string>> cases = {
        {"fifo", "named pipe"},
        {"folder", "folder"},
        {"link-to-fifo", "named pipe"},
        {"dangling", "link to nothing"},
        {"missing/eye.png", "No such file"},
    };
    // A device node of our own, with the numbers of the null device, inside
    // the test's folder.
    if (::geteuid() == 0 && ::mknod(Path("device").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0)
        cases.push_back({"device", "device"});
    const std::set<std::string> before = Contents();
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        struct stat was {};
        const bool existed = ::lstat(Path(name).c_str(), &was) == 0;
        std::string checkError, error;
        EXPECT_FALSE(CheckOutputFile(Path(name), checkError));
        EXPECT_FALSE(WriteFileReplacing(Path(name), kBytes, error));
        EXPECT_EQ(error, checkError);
        EXPECT_NE(error.find(std::string("'").append(Path(name)).append("'")), std::string::npos)
            << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        struct stat is {};
        if (existed) {
            ASSERT_EQ(::lstat(Path(name).c_str(), &is), 0);
            EXPECT_EQ(is.st_ino, was.st_ino);
            EXPECT_EQ(is.st_mode, was.st_mode);
        }
        EXPECT_EQ(Contents(), before);
    }
}

// A write that fails half way (the file size limit here) leaves the old
// file as it was and no temporary.
TEST_F(OutputFile, AFailedWriteLeavesNoTemporaryAndTheOldFile)
{
    Put("old.png", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written = WriteFileReplacing(Path("old.png"), kBytes, error);
        ::_exit(!written && error.find("old.png") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read(Path("old.png")), "old");
    EXPECT_EQ(Contents(), (std::set<std::string>{"old.png"}));
}

// A file whose modes say it is not to be written is refused and kept, as
// root too (who may write anything); so is one behind a link.
TEST_F(OutputFile, AWriteProtectedFileIsRefusedAndKept)
{
    for (const mode_t mode : {0444, 0400, 0000}) {
        SCOPED_TRACE(mode);
        Put("kept.png", "old");
        ASSERT_EQ(::chmod(Path("kept.png").c_str(), mode), 0);
        std::string error;
        EXPECT_FALSE(CheckOutputFile(Path("kept.png"), error));
        EXPECT_FALSE(WriteFileReplacing(Path("kept.png"), kBytes, error));
        EXPECT_NE(error.find("write-protected"), std::string::npos) << error;
        EXPECT_EQ(Read(Path("kept.png")), "old");
        ASSERT_EQ(::symlink("kept.png", Path("link.png").c_str()), 0);
        EXPECT_FALSE(WriteFileReplacing(Path("link.png"), kBytes, error));
        EXPECT_EQ(Contents(), (std::set<std::string>{"kept.png", "link.png"}));
        ::unlink(Path("link.png").c_str());
        ::chmod(Path("kept.png").c_str(), 0644);
    }
    Put("open.png", "old");
    ASSERT_EQ(::chmod(Path("open.png").c_str(), 0200), 0);
    std::string error;
    EXPECT_TRUE(WriteFileReplacing(Path("open.png"), kBytes, error)) << error;
}

// The temporary's name does not grow with the file's, so the longest name
// the folder takes is written too.
TEST_F(OutputFile, TheLongestNameTheFolderTakesIsWritten)
{
    EXPECT_EQ(TemporaryName(12345, 7), ".tmp0000012345.07");
    EXPECT_EQ(TemporaryName(4194304, 99).size(), size_t(kTemporaryNameLength));
    const long longest = ::pathconf(Path("").c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 0);
    for (const long length : {longest - 11, longest}) {
        const std::string name(size_t(length), 'n');
        std::string error;
        EXPECT_TRUE(WriteFileReplacing(Path(name), kBytes, error)) << error;
        EXPECT_TRUE(WriteFileReplacing(Path(name), kBytes, error)) << "replaced: " << error;
        EXPECT_EQ(Read(Path(name)), AsText(kBytes));
    }
}

// A link planted at the temporary's name is never written through: the
// temporary is made afresh, beside it.
TEST_F(OutputFile, ALinkPlantedAtTheTemporarysNameIsNotWrittenThrough)
{
    Put("victim", "victim");
    ASSERT_EQ(::symlink(Path("victim").c_str(), Path(TemporaryName(::getpid(), 0)).c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(Path("new.png"), kBytes, error)) << error;
    EXPECT_EQ(Read(Path("victim")), "victim");
    EXPECT_EQ(Read(Path("new.png")), AsText(kBytes));
    EXPECT_EQ(
        Contents(), (std::set<std::string>{"victim", "new.png", TemporaryName(::getpid(), 0)}));
}

// A quit signal that comes while the temporary exists ends the program only
// once the file is whole and the temporary gone: the folder then holds the
// new file and nothing else.
TEST_F(OutputFile, AQuitSignalDuringTheWriteLeavesNoTemporary)
{
    Put("big.bin", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::vector<uint8_t> big(size_t(64) << 20, 0x5a);
        std::string error;
        WriteFileReplacing(Path("big.bin"), big, error);
        ::_exit(3);
    }
    // The signal goes as soon as the temporary is there.
    bool sent = false;
    for (int tries = 0; tries < 20000 && !sent; ++tries) {
        for (const std::string& name : Contents())
            if (name.rfind(".tmp", 0) == 0) {
                ::kill(child, SIGTERM);
                sent = true;
            }
        if (!sent)
            ::usleep(100);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(sent) << "the temporary never showed";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(Contents(), (std::set<std::string>{"big.bin"}));
    struct stat info {};
    ASSERT_EQ(::stat(Path("big.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, off_t(64) << 20) << "the whole new file";
}

// Standard output, pointed at fd for the call.
bool WriteToStandardOutput(int fd, OutputKind kind, std::string& error)
{
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    const bool written = WriteFileReplacing("-", kBytes, error, kind);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return written;
}

std::string Available(int fd)
{
    std::string text;
    pollfd ready{fd, POLLIN, 0};
    char buffer[256];
    while (::poll(&ready, 1, 100) == 1 && (ready.revents & POLLIN)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    return text;
}

TEST_F(OutputFile, DashIsStandardOutputWhichATerminalGetsNoBinaryBytesOf)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::string error;
    EXPECT_TRUE(WriteToStandardOutput(pipeEnds[1], OutputKind::Binary, error)) << error;
    ::close(pipeEnds[1]);
    EXPECT_EQ(Available(pipeEnds[0]), AsText(kBytes));
    ::close(pipeEnds[0]);

    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(WriteToStandardOutput(slave, OutputKind::Binary, error));
    EXPECT_NE(error.find("terminal"), std::string::npos) << error;
    EXPECT_EQ(Available(master), "");
    EXPECT_TRUE(WriteToStandardOutput(slave, OutputKind::Text, error)) << "text may go there";
    EXPECT_NE(Available(master), "");
    ::close(slave);
    ::close(master);
    EXPECT_EQ(Contents(), std::set<std::string>{}) << "no file named '-'";
}

}  // namespace
