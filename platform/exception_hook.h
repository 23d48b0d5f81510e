// exception_hook.h - where an exception that leaves an event handler goes.
//
// Controls and forms run their handlers through HandleExceptions, which
// passes an escaping exception to the process's exception hook and returns:
// the program goes on. The application object installs a hook that shows
// the message; a control or form used on its own (a test) can install its
// own. With no hook installed the message is written to standard error.
#pragma once

#include <exception>
#include <functional>
#include <stdexcept>

using TExceptionHook = std::function<void(const std::exception& e)>;

// Replaces the hook and returns the one it replaces (empty for none).
TExceptionHook SetExceptionHook(TExceptionHook hook);

// Passes e to the installed hook.
void ReportException(const std::exception& e);

// Runs handler; an exception leaving it is reported, not passed on.
template <class Handler> void HandleExceptions(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ReportException(e);
    } catch (...) {
        ReportException(std::runtime_error("Unknown exception"));
    }
}
