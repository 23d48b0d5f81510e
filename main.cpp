// main.cpp - the program's entry point: the application object, the main
// window, and its event loop. It takes no command line and returns 0, also
// after showing an exception that escaped start-up or the event loop.
#include "main_window/main_form.h"
#include "platform/application.h"
#include "platform/exception.h"

int main()
{
    try {
        Application.Initialize();
        Application.CreateForm(Form1);
        Application.Run();
    } catch (const Exception& e) {
        Application.ShowException(e);
    }
    return 0;
}
