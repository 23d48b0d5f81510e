// application.h - TApplication: the program-wide application object.
//
//   Initialize        makes the Qt application; given the program's argc
//                     and argv, the toolkit takes its own options from them;
//                     then an installed face stands in for the stored
//                     layouts' (layout_faces.h)
//   LayoutFace        that face; empty when none of kSansSerifFaces is
//                     installed (or before Initialize): nothing is printed,
//                     telling the user is the caller's to do
//   CreateForm(ref)   constructs a form (which loads its stored layout),
//                     stores it in ref, makes the first one created the
//                     main form, then runs its OnCreate
//   Run               shows the main form and dispatches events until the
//                     main form is closed, then returns
//   ProcessMessages   dispatches every pending event (input, clicks, paint,
//                     close requests) and returns; it may be called from
//                     inside an event handler
//   ShowException     shows an exception's message in a message box
//   Finalize          destroys the forms and then the Qt application
//
// Qt cannot be torn down from a static destructor (its own statics are gone
// by then), so the forms and the Qt application are destroyed by Finalize:
// Run calls it once its event loop has ended, and a program that never
// calls Run (a test) calls it before main returns.
//
// The application object installs the exception hook (exception_hook.h):
// an exception that leaves an event handler (the create handler included)
// is shown by ShowException and the program goes on. It gives its main
// form the closed callback that ends the application.
#pragma once

#include "platform/component.h"

#include <exception>
#include <memory>
#include <string>

class QApplication;
class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    // argc and argv must outlive the Qt application (main's do).
    void Initialize(int& argc, char** argv);

    template <class T> void CreateForm(T*& reference)
    {
        Initialize();
        T* form = new T(this);
        reference = form;
        AddForm(form);
        form->AfterConstruction();
    }

    void Run();
    void ProcessMessages();
    void Finalize();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    TForm* MainForm() const { return FMainForm; }
    const std::string& LayoutFace() const { return FLayoutFace; }

    void ShowException(const std::exception& e);

    // The message box's title: the program's name by default.
    std::string Title = "eyediagram";

private:
    // The first form added becomes the main form.
    void AddForm(TForm* form);

    std::unique_ptr<QApplication> FQtApplication;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    std::string FLayoutFace;
};

extern TApplication Application;
