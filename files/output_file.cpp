// output_file.cpp - the checks on what a name is (file_kind.h says what
// each kind is called), and the temporary file renamed over it; see
// output_file.h.
#include "files/output_file.h"

#include "files/file_kind.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string CannotWrite(const std::string& name, std::string_view reason)
{
    return "cannot write '" + (name == kStandardOutputName ? std::string("standard output") : name)
        + "': " + std::string(reason);
}

// The folder part of path ("." for a bare name) and the rest.
std::pair<std::string, std::string> SplitFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// What a name that may be written stands for.
struct Target {
    std::string path;  // the file the bytes replace: the link's target for a link
    bool exists = false;
    struct stat info {};
};

// Whether the file's owner or its modes say it is not to be written. The
// rename would replace it all the same, since only the folder's modes
// decide that, and root may write anything; so a file that no one may
// write by its modes is refused too, as the core utilities ask before they
// remove one.
bool WriteProtected(const std::string& name, const struct stat& info)
{
    return (info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0;
}

bool ResolveTarget(const std::string& name, Target& target, std::string& error)
{
    if (name.empty()) {
        error = "cannot write a file with an empty name";
        return false;
    }
    struct stat link {};
    if (::lstat(name.c_str(), &link) != 0) {
        if (errno != ENOENT) {
            error = CannotWrite(name, std::strerror(errno));
            return false;
        }
        // A new file: its folder must be there to take it.
        struct stat folder {};
        const bool folderThere = ::stat(SplitFolder(name).first.c_str(), &folder) == 0;
        if (!folderThere || !S_ISDIR(folder.st_mode)) {
            error = CannotWrite(name, std::strerror(folderThere ? ENOTDIR : errno));
            return false;
        }
        target.path = name;
        return true;
    }
    if (!S_ISLNK(link.st_mode)) {
        if (const std::string_view why = WhyNotRegular(KindOf(link.st_mode)); !why.empty()) {
            error = CannotWrite(name, why);
            return false;
        }
        if (WriteProtected(name, link)) {
            error = CannotWrite(name, "it is write-protected");
            return false;
        }
        target.path = name;
        target.exists = true;
        target.info = link;
        return true;
    }
    // A link: what it leads to decides.
    if (::stat(name.c_str(), &target.info) != 0) {
        error = CannotWrite(name,
            errno == ENOENT ? std::string_view("it is a symbolic link to nothing")
                            : std::string_view(std::strerror(errno)));
        return false;
    }
    if (const std::string_view why = WhyNotRegular(KindOf(target.info.st_mode)); !why.empty()) {
        error = CannotWrite(name, why);
        return false;
    }
    if (WriteProtected(name, target.info)) {
        error = CannotWrite(name, "it is write-protected");
        return false;
    }
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (!resolved) {
        error = CannotWrite(name, std::strerror(errno));
        return false;
    }
    target.path = resolved;
    std::free(resolved);
    target.exists = true;
    return true;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<size_t>(written);
        else if (written < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

bool WriteStandardOutput(std::span<const uint8_t> bytes, std::string& error, OutputKind kind)
{
    if (!CheckOutputFile(kStandardOutputName, error, kind))
        return false;
    if (!WriteAll(STDOUT_FILENO, bytes)) {
        error = CannotWrite(kStandardOutputName, std::strerror(errno));
        return false;
    }
    return true;
}

// A new file beside path, opened for writing; -1 with errno set when none
// can be made. Its name is short and of one length, whatever the file's
// (TemporaryName), so that any name the folder takes can be written; it is
// made with O_EXCL, so nothing planted at that name is ever written
// through.
int CreateTemporary(const std::string& path, std::string& temporary)
{
    const std::string folder = SplitFolder(path).first;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "/" + TemporaryName(::getpid(), attempt);
        // 0666 as any new file: the umask decides.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void SyncFolder(const std::string& path)
{
    const int fd = ::open(SplitFolder(path).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);  // the rename is made; a folder that cannot sync keeps it all the same
    ::close(fd);
}

// The signals that end a program, held off while a temporary exists, so
// that none can end it between the temporary's creation and its rename or
// removal: one that comes in the meantime is delivered when the scope ends,
// with the file written whole or not at all. (SIGKILL cannot be held.)
class QuitSignalsHeld {
public:
    QuitSignalsHeld()
    {
        sigset_t quit;
        sigemptyset(&quit);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGALRM})
            sigaddset(&quit, signal);
        FHeld = ::pthread_sigmask(SIG_BLOCK, &quit, &FBefore) == 0;
    }
    ~QuitSignalsHeld()
    {
        if (FHeld)
            ::pthread_sigmask(SIG_SETMASK, &FBefore, nullptr);
    }
    QuitSignalsHeld(const QuitSignalsHeld&) = delete;
    QuitSignalsHeld& operator=(const QuitSignalsHeld&) = delete;

private:
    sigset_t FBefore{};
    bool FHeld = false;
};

}  // namespace

std::string TemporaryName(long processId, unsigned attempt)
{
    // Room for any long, though the digits kept are ten and two.
    char name[48];
    std::snprintf(name, sizeof name, ".tmp%010lu.%02u",
        static_cast<unsigned long>(processId) % 10'000'000'000UL, attempt % 100);
    return name;
}

bool CheckOutputFile(const std::string& name, std::string& error, OutputKind kind)
{
    if (name == kStandardOutputName) {
        if (kind == OutputKind::Binary && ::isatty(STDOUT_FILENO)) {
            error = "will not write binary data to a terminal: redirect standard output to a file "
                    "or a pipe";
            return false;
        }
        return true;
    }
    Target target;
    return ResolveTarget(name, target, error);
}

bool WriteFileReplacing(
    const std::string& name, std::span<const uint8_t> bytes, std::string& error, OutputKind kind)
{
    if (name == kStandardOutputName)
        return WriteStandardOutput(bytes, error, kind);
    Target target;
    if (!ResolveTarget(name, target, error))
        return false;
    const QuitSignalsHeld held;
    std::string temporary;
    const int fd = CreateTemporary(target.path, temporary);
    if (fd < 0) {
        error = CannotWrite(name, std::strerror(errno));
        return false;
    }
    if (target.exists) {
        // The replaced file's permissions and, where we may, its owner.
        (void)::fchmod(fd, target.info.st_mode & 07777);
        (void)!::fchown(fd, target.info.st_uid, target.info.st_gid);
    }
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int failure = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written && ::rename(temporary.c_str(), target.path.c_str()) == 0) {
        SyncFolder(target.path);
        return true;
    }
    if (written)
        failure = errno;
    ::unlink(temporary.c_str());
    error = CannotWrite(name, std::strerror(failure));
    return false;
}
