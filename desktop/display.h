// display.h - the program's display: whether there is one to open, and the
// end of the program when the connection to it is lost.
//
// Without DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM, a -platform option or
// a -display option (X11's display named on the command line) the toolkit
// has nothing to connect to and would abort; DisplayConfigured lets the
// entry point say so itself and exit with a plain failure. A display that
// is named but cannot be opened (no server there, no access) makes the
// toolkit abort too: while a TDisplayOpening exists, the toolkit's messages
// are held back, and should one of them be fatal, one line naming the
// display and the first of them goes to stderr (control bytes escaped, as
// desktop/quoted_name.h does) and the process ends with status 1.
// Otherwise they are passed on when the TDisplayOpening goes.
//
// When the X server dies or drops the connection (xkill) the toolkit prints
// one line about it and calls exit(1) from inside its event dispatch. The
// static destructors that exit runs would then destroy the forms, and with
// them widgets, over a toolkit whose connection is gone: a crash. While a
// TDisplayLossExit exists, such an exit ends the process at once with the
// toolkit's status, and nothing is destroyed. (Qt's Wayland client ends a
// broken connection with _exit(1) itself.) The toolkit may also report one
// broken connection from two of its threads at once, so meanwhile a message
// that repeats the one just printed is not printed again.
#pragma once

#include <ostream>

bool DisplayConfigured(int argc, const char* const* argv);
void ReportNoDisplay(std::ostream& err);

class TDisplayOpening {
public:
    TDisplayOpening();
    ~TDisplayOpening();
    TDisplayOpening(const TDisplayOpening&) = delete;
    TDisplayOpening& operator=(const TDisplayOpening&) = delete;
};

class TDisplayLossExit {
public:
    TDisplayLossExit();
    ~TDisplayLossExit();
    TDisplayLossExit(const TDisplayLossExit&) = delete;
    TDisplayLossExit& operator=(const TDisplayLossExit&) = delete;
};
