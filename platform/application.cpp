#include "platform/application.h"

#include "platform/exception_hook.h"
#include "platform/form.h"
#include "platform/layout_faces.h"

#include <QApplication>
#include <QMessageBox>

TApplication Application;

namespace {
// For callers without a command line; Qt still wants an argv that outlives it.
int gArgumentCount = 1;
char gProgramName[] = "eyediagram";
char* gArguments[] = {gProgramName, nullptr};
}  // namespace

TApplication::TApplication() : TComponent(nullptr)
{
    SetExceptionHook([this](const std::exception& e) { ShowException(e); });
}

TApplication::~TApplication()
{
    SetExceptionHook({});
    // Without Finalize (an exception left Run) the forms and the Qt
    // application are left to the end of the process: tearing Qt down from
    // a static destructor, after its own statics are gone, crashes.
    if (FQtApplication)
        (void)FQtApplication.release();
}

void TApplication::Finalize()
{
    // Forms hold widgets: they go while the Qt application still exists.
    DestroyComponents();
    FMainForm = nullptr;
    FQtApplication.reset();
}

void TApplication::Initialize()
{
    Initialize(gArgumentCount, gArguments);
}

void TApplication::Initialize(int& argc, char** argv)
{
    if (QApplication::instance())
        return;
    FQtApplication = std::make_unique<QApplication>(argc, argv);
    FLayoutFace = SubstituteLayoutFaces();
    // The main form's close ends the program, not the last window's.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::AddForm(TForm* form)
{
    if (FMainForm)
        return;
    FMainForm = form;
    form->SetClosedCallback([this] { Terminate(); });
}

void TApplication::Run()
{
    Initialize();
    if (FMainForm && !FTerminated) {
        FMainForm->Show();
        QApplication::exec();
    }
    Finalize();
}

void TApplication::ProcessMessages()
{
    QApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate()
{
    FTerminated = true;
    QApplication::exit(0);
}

void TApplication::ShowException(const std::exception& e)
{
    QWidget* parent = FMainForm && FMainForm->Visible() ? FMainForm->Widget() : nullptr;
    QMessageBox::critical(parent, QString::fromStdString(Title), QString::fromUtf8(e.what()));
}
