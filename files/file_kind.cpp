// file_kind.cpp - the kinds of a stat(2) mode and their reasons, and the
// open that checks the descriptor it opened; see file_kind.h.
#include "files/file_kind.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Sorts a stat mode into a kind, gives each refused kind its wording, and joins the two in a
// constructor that opens first and examines the open descriptor afterwards. The object ends up
// with either a descriptor or a problem text, not both.
FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::NamedPipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

std::string_view WhyNotRegular(FileKind kind)
{
    switch (kind) {
    case FileKind::Regular:
        return {};
    case FileKind::Folder:
        return "it is a folder";
    case FileKind::NamedPipe:
        return "it is a named pipe, not a regular file";
    case FileKind::Device:
        return "it is a device, not a regular file";
    case FileKind::Socket:
        return "it is a socket, not a regular file";
    case FileKind::Other:
        break;
    }
    // Other arrives here through its break; with no default label, a compiler can still warn when
    // a new kind has no case.
    return "it is not a regular file";
}

FileForReading::FileForReading(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        FProblem = std::strerror(errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // The reason is read before close, which may set errno itself.
        FProblem = std::strerror(errno);
        ::close(fd);
        return;
    }
    FProblem = WhyNotRegular(KindOf(info.st_mode));
    if (FProblem.empty())
        FFd = fd;
    else
        ::close(fd);
}

FileForReading::~FileForReading()
{
    // 0 is a valid descriptor, so the test is not for above 0.
    if (FFd >= 0)
        ::close(FFd);
}
