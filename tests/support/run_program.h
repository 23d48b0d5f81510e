// run_program.h - the built program run as a shell runs it, for the tests
// that need what QProcess cannot give: arguments that are bytes rather than
// text, an environment with variables removed, standard error on a
// pseudo-terminal, a look at standard error while the program runs, and a
// SIGTERM sent once the program is ready for it, and a look at what it has
// written so far as it runs.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace run_program {

struct Launch {
    std::vector<std::string> arguments;  // after the program's name
    std::vector<std::string> unset;      // environment variables removed
    std::vector<std::pair<std::string, std::string>> set;
    bool errOnTerminal = false;  // standard error on a pseudo-terminal
    bool outOnTerminal = false;  // standard output on one
    // Instead of a pipe read here, standard output is closed (as `>&-`
    // leaves it), opened write-only on outPath (a full device the test made),
    // or a pipe whose reader has gone before the program starts.
    bool outClosed = false;
    std::string outPath;
    bool outReaderGone = false;
    std::string workingDirectory;
    // Called with the program's id and standard error so far, whenever more
    // of it arrives.
    std::function<void(pid_t, const std::string&)> watchErr;
    // Called with the program's id and its standard output and error so
    // far whenever more of either arrives, and at least every 100 ms.
    std::function<void(pid_t, const std::string& out, const std::string& err)> watch;
    std::chrono::seconds timeout{120};
    // When set, SIGTERM goes to the program this long after it has begun to
    // catch SIGTERM, for a program that runs until it is told to end (its
    // window). Until it catches the signal it would only be killed by it,
    // and on a loaded machine no fixed time after the start is sure to be
    // late enough.
    std::chrono::milliseconds terminateAfter{0};
};

// Whether process PROGRAM has a handler of its own for signal SIGNAL (as
// /proc tells); false when that cannot be read.
inline bool CatchesSignal(pid_t program, int signal)
{
    const std::string path = "/proc/" + std::to_string(program) + "/status";
    std::FILE* status = std::fopen(path.c_str(), "r");
    if (!status)
        return false;
    unsigned long long caught = 0;
    bool found = false;
    char line[256];
    while (!found && std::fgets(line, sizeof line, status))
        found = std::sscanf(line, "SigCgt: %llx", &caught) == 1;
    std::fclose(status);
    return found && ((caught >> (signal - 1)) & 1u) != 0;
}

struct Outcome {
    bool finished = false;  // false: it could not start or ran out of time
    int status = -1;        // the exit status when it exited
    int signal = 0;         // the signal that ended it, if one did
    std::string out, err;
};

inline Outcome RunProgram(const std::string& program, const Launch& run)
{
    Outcome outcome;
    // Read and write ends of standard output and standard error: a pipe, or
    // a pseudo-terminal's master and slave.
    const auto open = [](bool terminal, int(&ends)[2]) {
        return terminal ? ::openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr) == 0
                        : ::pipe(ends) == 0;
    };
    int outPipe[2], errEnds[2];
    if (!open(run.outOnTerminal, outPipe) || !open(run.errOnTerminal, errEnds))
        return outcome;
    const int errRead = errEnds[0];
    const int errWrite = errEnds[1];
    const bool outRead = !run.outClosed && run.outPath.empty() && !run.outReaderGone;
    if (!outRead) {
        ::close(outPipe[0]);
        outPipe[0] = -1;
    }
    const pid_t child = ::fork();
    if (child < 0)
        return outcome;
    if (child == 0) {
        ::setsid();
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errWrite, STDERR_FILENO);
        if (outPipe[0] >= 0)
            ::close(outPipe[0]);
        ::close(outPipe[1]);
        ::close(errRead);
        ::close(errWrite);
        if (run.outClosed)
            ::close(STDOUT_FILENO);
        if (!run.outPath.empty()) {
            const int out = ::open(run.outPath.c_str(), O_WRONLY);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0)
                ::_exit(126);
            ::close(out);
        }
        for (const std::string& name : run.unset)
            ::unsetenv(name.c_str());
        for (const auto& [name, value] : run.set)
            ::setenv(name.c_str(), value.c_str(), 1);
        if (!run.workingDirectory.empty() && ::chdir(run.workingDirectory.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : run.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errWrite);
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + run.timeout;
    bool terminated = false;
    std::chrono::steady_clock::time_point catching{};  // when it first caught SIGTERM
    bool catchesTerm = false;
    pollfd ends[2] = {{outPipe[0], POLLIN, 0}, {errRead, POLLIN, 0}};
    std::string* texts[2] = {&outcome.out, &outcome.err};
    int openEnds = outRead ? 2 : 1;
    while (openEnds > 0 && std::chrono::steady_clock::now() < deadline) {
        if (!terminated && run.terminateAfter.count() > 0) {
            const auto now = std::chrono::steady_clock::now();
            if (!catchesTerm && CatchesSignal(child, SIGTERM)) {
                catchesTerm = true;
                catching = now;
            }
            if (catchesTerm && now - catching >= run.terminateAfter) {
                ::kill(child, SIGTERM);
                terminated = true;
            }
        }
        if (::poll(ends, 2, 100) < 0 && errno != EINTR)
            break;
        if (run.watch)
            run.watch(child, outcome.out, outcome.err);
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || !(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, size_t(n));
                if (i == 1 && run.watchErr)
                    run.watchErr(child, outcome.err);
            } else if (n == 0 || errno != EINTR) {
                // A pseudo-terminal whose other end is closed reads as EIO.
                ::close(ends[i].fd);
                ends[i].fd = -1;
                --openEnds;
            }
        }
    }
    for (const pollfd& end : ends)
        if (end.fd >= 0)
            ::close(end.fd);
    int status = 0;
    if (openEnds > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return outcome;
    }
    if (::waitpid(child, &status, 0) != child)
        return outcome;
    outcome.finished = true;
    if (WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

}  // namespace run_program
