#include "platform/display.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <unistd.h>

namespace {
bool gExitAtOnce = false;

bool Set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// Runs before every static destructor registered earlier: all of ours.
void EndAtOnce(int status, void*)
{
    if (gExitAtOnce)
        _exit(status);
}
}  // namespace

bool DisplayConfigured(int argc, const char* const* argv)
{
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"))
        return true;
    // The toolkit's own option, with one dash or two, with its value
    // following or after "=".
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-platform", "--platform"})
            if (const size_t n = std::strlen(option);
                std::strncmp(argv[i], option, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '='))
                return true;
    return false;
}

void ReportNoDisplay(std::ostream& err)
{
    err << "eyediagram: no display to open: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) "
           "is set\n";
}

TDisplayLossExit::TDisplayLossExit()
{
    static const bool registered = on_exit(EndAtOnce, nullptr) == 0;
    assert(registered);
    (void)registered;
    gExitAtOnce = true;
}

TDisplayLossExit::~TDisplayLossExit()
{
    gExitAtOnce = false;
}
