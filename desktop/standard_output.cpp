// standard_output.cpp - the stand-ins for closed streams, and the checked
// writes and close; see standard_output.h.
#include "desktop/standard_output.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string CannotWrite(int failure)
{
    return std::string("cannot write standard output: ") + std::strerror(failure);
}

bool Closed(int fd)
{
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// fd, which is closed, becomes one end of a pipe whose other end is
// closed: the read end fails writes, the write end fails reads.
void HoldWithStandIn(int fd, bool failWrites)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    const int wanted = failWrites ? ends[0] : ends[1];
    // fd is free, or one of the ends; either way dup2 closes nothing else.
    if (wanted != fd)
        ::dup2(wanted, fd);
    for (const int end : ends)
        if (end != fd)
            ::close(end);
}

}  // namespace

void HoldClosedStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (Closed(fd))
            HoldWithStandIn(fd, fd != STDIN_FILENO);
}

void ReportBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

bool CheckStandardOutput(std::string& error)
{
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags == -1) {
        error = CannotWrite(errno);
        return false;
    }
    if ((flags & O_ACCMODE) == O_RDONLY) {
        error = CannotWrite(EBADF);  // what a write would fail with
        return false;
    }
    return true;
}

bool WriteStandardOutput(std::span<const uint8_t> bytes, std::string& error)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            // A write of none at all cannot go on either: the device takes no more.
            error = CannotWrite(written < 0 ? errno : ENOSPC);
            return false;
        }
    }
    return true;
}

bool WriteStandardOutput(std::string_view text, std::string& error)
{
    return WriteStandardOutput({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

bool CloseStandardOutput(std::string& error)
{
    // Linux releases the number even when close fails; EINTR says only that
    // the close was interrupted, not that a byte was lost.
    const bool closed = ::close(STDOUT_FILENO) == 0 || errno == EINTR;
    const int failure = errno;
    // Nothing the program opens from now on takes the number.
    HoldWithStandIn(STDOUT_FILENO, true);
    if (!closed)
        error = CannotWrite(failure);
    return closed;
}
