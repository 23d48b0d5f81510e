#include "desktop/headless.h"

#include <QByteArray>
#include <QtGlobal>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <ftw.h>
#include <unistd.h>

namespace {
std::string gPrivateRuntimeFolder;
// The same path for a signal handler, which may only call rmdir(2) on it.
char gFolderForSignals[PATH_MAX] = {};

int RemoveEntry(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

// The folder is empty unless the toolkit put something in it, and a
// handler cannot walk it; the signal then ends the process as it would
// have (SA_RESETHAND gave it its default action back).
void RemoveFolderAndEnd(int signal)
{
    (void)::rmdir(gFolderForSignals);
    ::raise(signal);
}

// Every signal whose default action ends the process, but those the program
// or its runner already handles or ignores (the quit signals of a render, a
// broken pipe, a sanitizer's): they end it as before, the folder removed.
void RemoveFolderOnFatalSignals()
{
    constexpr int kFatal[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
        SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ,
        SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS};
    const auto removeOn = [](int signal) {
        struct sigaction was = {};
        if (::sigaction(signal, nullptr, &was) != 0 || was.sa_handler != SIG_DFL
            || (was.sa_flags & SA_SIGINFO))
            return;
        struct sigaction action = {};
        action.sa_handler = RemoveFolderAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal, &action, nullptr);
    };
    for (const int signal : kFatal)
        removeOn(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        removeOn(signal);
}

void MakePrivateRuntimeFolder()
{
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set)
        return;
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern
        = std::string(temporary && *temporary ? temporary : "/tmp") + "/eyediagram-runtime-XXXXXX";
    // mkdtemp makes it 0700, as the toolkit wants a runtime folder to be.
    if (!::mkdtemp(pattern.data()))
        return;  // the toolkit then warns and makes one of its own
    gPrivateRuntimeFolder = pattern;
    if (pattern.size() < sizeof gFolderForSignals)
        std::memcpy(gFolderForSignals, pattern.c_str(), pattern.size() + 1);
    ::setenv("XDG_RUNTIME_DIR", gPrivateRuntimeFolder.c_str(), 1);
    std::atexit(RemovePrivateRuntimeFolder);
    RemoveFolderOnFatalSignals();
}
}  // namespace

void UseNoDisplay()
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    MakePrivateRuntimeFolder();
}

void RemovePrivateRuntimeFolder()
{
    if (gPrivateRuntimeFolder.empty())
        return;
    gFolderForSignals[0] = '\0';
    (void)::nftw(gPrivateRuntimeFolder.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    gPrivateRuntimeFolder.clear();
}
