// main.cpp - the program's entry point: the command line, the application
// object, the main window, and its event loop. It returns 0 when the window
// is closed (also by SIGTERM, SIGINT or SIGHUP), and also after showing an
// exception that escaped start-up or the event loop; 2 for a command line it
// does not understand; 1 when there is no display to open or the connection
// to it is lost. A mode without a window (modes/no_window.h) ends it
// before the window with a status of its own (a render or an error-rate run
// stopped by a quit signal ends by that signal). Whatever goes to standard output is checked
// to its last byte (desktop/standard_output.h): a failure is one line and
// status 1.
#include "desktop/application_icon.h"
#include "desktop/display.h"
#include "desktop/quit_signals.h"
#include "desktop/standard_output.h"
#include "instrument/install.h"
#include "instrument/instrument.h"
#include "main_window/label_face_warning.h"
#include "main_window/main_form.h"
#include "modes/apply_options.h"
#include "modes/command_line.h"
#include "modes/no_window.h"
#include "platform/application.h"
#include "platform/exception.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The help or the version, written as every output of the program is:
// checked to the last byte and at its close.
int Printed(const std::string& text, int status)
{
    if (text.empty())
        return status;
    ReportBrokenPipes();
    std::string error;
    if (WriteStandardOutput(text, error) && CloseStandardOutput(error))
        return status;
    std::cerr << "eyediagram: " << error << '\n';
    return kExitFailure;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file that could take a closed stream's number.
    HoldClosedStandardStreams();
    std::ostringstream printed;
    const ParsedCommandLine commandLine = ParseCommandLine(argc, argv, printed, std::cerr);
    if (commandLine.exitStatus)
        return Printed(printed.str(), *commandLine.exitStatus);
    // The tools' state; it outlives the window's use of it.
    TInstrument instrument;
    if (const std::optional<int> status = ApplyOptions(commandLine.options, instrument, std::cerr))
        return *status;
    if (NeedsNoWindow(commandLine.options))
        return RunWithoutWindow(
            commandLine.options, instrument, std::cerr, isatty(STDERR_FILENO) != 0);
    if (!DisplayConfigured(argc, argv)) {
        ReportNoDisplay(std::cerr);
        return kExitFailure;
    }
    // The toolkit's options as the parser handed them on, for the Qt
    // application, which keeps them for its whole life.
    std::vector<std::string> toolkitWords = commandLine.toolkitArguments;
    std::vector<char*> toolkitArgv;
    for (std::string& word : toolkitWords)
        toolkitArgv.push_back(word.data());
    int toolkitArgc = static_cast<int>(toolkitArgv.size());
    toolkitArgv.push_back(nullptr);
    const TDisplayLossExit displayLossExit;
    try {
        {
            const TDisplayOpening opening;
            Application.Initialize(toolkitArgc, toolkitArgv.data());
        }
        WarnIfNoLabelFace(Application.LayoutFace(), std::cerr);
        CallOnQuitSignals([] {
            if (TForm* form = Application.MainForm())
                form->Close();
            else
                Application.Terminate();
        });
        // Before the form, so that its window has the icon from the start.
        SetApplicationIcon(":/" EYEDIAGRAM_APP_ID ".svg", EYEDIAGRAM_APP_ID);
        Application.CreateForm(Form1);
        InstallInstrument(instrument, *Form1);
        Application.Run();
    } catch (const std::exception& e) {
        // Ours and the library's alike (std::bad_alloc): shown, never an abort.
        Application.ShowException(e);
    }
    return kExitSuccess;
}
