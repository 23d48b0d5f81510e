// What a name stands for: a regular file (or a link to one) is opened and
// read through the descriptor that was checked; a folder, a named pipe
// without a writer, a device, a socket or a missing name is not, says why
// in the words the writer uses too, and leaves no descriptor open.
#include "files/file_kind.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

class FileKindTest : public ScratchFolderTest {
protected:
    // The descriptor the next open gets: the lowest one free.
    int NextDescriptor() const
    {
        const int fd = ::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0)
            ::close(fd);
        return fd;
    }
};

TEST_F(FileKindTest, ARegularFileOrALinkToOneIsOpenedAndReadWhatIsCheckedAndClosedAfter)
{
    Put("palette.pal", "\x10\x20\x30");
    ASSERT_EQ(::symlink("palette.pal", Path("link.pal").c_str()), 0);
    for (const char* name : {"palette.pal", "link.pal"}) {
        SCOPED_TRACE(name);
        const int free = NextDescriptor();
        {
            const FileForReading file(Path(name));
            EXPECT_EQ(file.Problem(), "");
            ASSERT_GE(file.Descriptor(), 0);
            char bytes[8] = {};
            EXPECT_EQ(::read(file.Descriptor(), bytes, sizeof bytes), 3);
            EXPECT_EQ(std::string(bytes), "\x10\x20\x30");
        }
        EXPECT_EQ(NextDescriptor(), free) << "the descriptor is closed with the object";
    }
}

TEST_F(FileKindTest, WhatIsNotARegularFileIsNotOpenedAndSaysWhy)
{
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);  // no writer: the open must not wait
    struct Case {
        std::string name, problem;
    };
    std::vector<Case> cases = {
        {"folder", "it is a folder"},
        {"pipe", "it is a named pipe, not a regular file"},
        {"missing", std::strerror(ENOENT)},
    };
    // A device node of our own, with the null device's numbers, in the
    // test's folder.
    if (::geteuid() == 0 && ::mknod(Path("device").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0)
        cases.push_back({"device", "it is a device, not a regular file"});
    const int free = NextDescriptor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileForReading file(Path(c.name));
        EXPECT_EQ(file.Descriptor(), -1);
        EXPECT_EQ(file.Problem(), c.problem);
        EXPECT_EQ(NextDescriptor(), free) << "nothing is left open";
    }
}

// The kinds from lstat(2)'s modes of the folder's own files, and the words
// the reader and the writer both give for them.
TEST_F(FileKindTest, EachKindOfFileHasItsReason)
{
    Put("plain", "x");
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("plain", Path("link").c_str()), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(listener);

    struct Case {
        const char* name;
        FileKind kind;
        const char* reason;
    };
    const Case cases[] = {
        {"plain", FileKind::Regular, ""},
        {"folder", FileKind::Folder, "it is a folder"},
        {"pipe", FileKind::NamedPipe, "it is a named pipe, not a regular file"},
        {"socket", FileKind::Socket, "it is a socket, not a regular file"},
        {"link", FileKind::Other, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat info {};
        ASSERT_EQ(::lstat(Path(c.name).c_str(), &info), 0);
        EXPECT_EQ(KindOf(info.st_mode), c.kind);
        EXPECT_EQ(WhyNotRegular(KindOf(info.st_mode)), c.reason);
    }
    EXPECT_EQ(WhyNotRegular(FileKind::Device), "it is a device, not a regular file");
}

}  // namespace
