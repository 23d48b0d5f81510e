/*
 * Turns the quit signals into a callback on the Qt event loop or into a number to poll. For the
 * callback, a handler writes to gSignalPipe, and a notifier on the read end drains it and calls
 * onQuit. For polling, the handler just stores the signal in gNotedSignal. Both ways set the
 * handlers of the same signals, so the later call replaces the earlier one's.
 */
#include "desktop/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cassert>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int gSignalPipe[2] = {-1, -1};
volatile std::sig_atomic_t gNotedSignal = 0;

void NoteSignal(int signal)
{
    gNotedSignal = signal;
}

void WriteSignalByte(int)
{
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request that has not been served.
    [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
    errno = savedErrno;
}

void DrainSignalPipe()
{
    char bytes[64];
    while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {}
}
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void SetQuitSignalHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals)
        sigaction(signal, &action, nullptr);
}
}  // namespace

void CallOnQuitSignals(std::function<void()> onQuit)
{
    assert(QCoreApplication::instance() && gSignalPipe[0] < 0);
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the drain loop ends
    // once the pipe is empty.
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;  // the signals keep their default action: they still end the program
    auto* notifier
        = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onQuit = std::move(onQuit)] {
        // Drained first, so that a signal arriving while onQuit runs leaves a byte that activates
        // the notifier again.
        DrainSignalPipe();
        onQuit();
    });
    // Nobody reads the pipe once the Qt application has gone.
    QObject::connect(notifier, &QObject::destroyed, [] { SetQuitSignalHandler(SIG_DFL); });
    SetQuitSignalHandler(WriteSignalByte);
}

void NoteQuitSignals()
{
    for (const int signal : kQuitSignals) {
        struct sigaction was = {};
        sigaction(signal, nullptr, &was);
        if (was.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

int QuitSignalNoted()
{
    return gNotedSignal;
}

void EndBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A blocked signal would stay pending after raise, and SIGTERM (15) would end as exit status
    // 143 instead.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    _exit(128 + signal);  // not reached: the signal's default action ends the process
}
