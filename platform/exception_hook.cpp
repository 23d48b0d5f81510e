#include "platform/exception_hook.h"

#include <iostream>
#include <utility>

namespace {
// Made on first use: the application object installs its hook while the
// program's statics are still being constructed.
TExceptionHook& InstalledHook()
{
    static TExceptionHook hook;
    return hook;
}
}  // namespace

TExceptionHook SetExceptionHook(TExceptionHook hook)
{
    return std::exchange(InstalledHook(), std::move(hook));
}

void ReportException(const std::exception& e)
{
    // A copy: the hook may install another while it runs.
    if (const TExceptionHook hook = InstalledHook())
        hook(e);
    else
        std::cerr << e.what() << '\n';
}
