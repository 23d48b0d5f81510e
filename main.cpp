// main.cpp - the program's entry point: the command line, the application
// object, the main window, and its event loop. It returns 0, also after
// showing an exception that escaped start-up or the event loop.
#include "main_window/command_line.h"
#include "main_window/main_form.h"
#include "platform/application.h"
#include "platform/application_icon.h"
#include "platform/exception.h"

#include <iostream>

int main(int argc, char** argv)
{
    const ParsedCommandLine commandLine = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;
    try {
        Application.Initialize();
        // Before the form, so that its window has the icon from the start.
        SetApplicationIcon(":/" EYEDIAGRAM_APP_ID ".svg", EYEDIAGRAM_APP_ID);
        Application.CreateForm(Form1);
        Application.Run();
    } catch (const Exception& e) {
        Application.ShowException(e);
    }
    return 0;
}
