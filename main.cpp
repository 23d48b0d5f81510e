// main.cpp - the program's entry point: the command line, then the
// application object, the main window, and its event loop. It returns 0,
// also after showing an exception that escaped start-up or the event loop;
// the command line alone, or a mode without a window, may end it earlier
// with its own status.
#include "main_window/command_line.h"
#include "main_window/instrument.h"
#include "main_window/main_form.h"
#include "platform/application.h"
#include "platform/exception.h"

#include <iostream>

int main(int argc, char** argv)
{
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (parsed.exitStatus)
        return *parsed.exitStatus;
    if (const std::optional<int> status = StartInstrument(parsed.options, std::cout, std::cerr))
        return *status;
    try {
        Application.Initialize();
        Application.CreateForm(Form1);
        Application.Run();
    } catch (const Exception& e) {
        Application.ShowException(e);
    }
    return 0;
}
