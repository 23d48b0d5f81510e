// The application object: CreateForm, Run until the main form closes,
// ProcessMessages from inside a handler, and exceptions from OnCreate.
//
// The first form created becomes the main form for the rest of this
// process, and Run ends by destroying it, so the whole life of the
// application is one test.
#include "platform/application.h"
#include "platform/exception.h"
#include "platform/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {
class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner);
    ~TMainForm() override { Instance = nullptr; }

    void FormCreate(TObject*)
    {
        FCreatedWithReference = Instance == this;
        FCreated = true;
        throw Exception("Create failed");
    }
    void FormClose(TObject*, TCloseAction&) { ++FCloses; }

    static TMainForm* Instance;
    bool FCreated = false;
    bool FCreatedWithReference = false;
    int FCloses = 0;
};
TMainForm* TMainForm::Instance = nullptr;

const TFormLayout<TMainForm> kMainLayout = {
    .Name = "MainForm",
    .Left = 0,
    .Top = 0,
    .Caption = "Main",
    .ClientWidth = 120,
    .ClientHeight = 80,
    .BorderStyle = bsSingle,
    .BorderIcons = biSystemMenu,
    .Position = poDesktopCenter,
    .Color = clBtnFace,
    .Font = {"MS Sans Serif", -11, clWindowText, DEFAULT_CHARSET, 0},
    .PixelsPerInch = 96,
    .TextHeight = 13,
    .OldCreateOrder = false,
    .OnCreate = &TMainForm::FormCreate,
    .OnClose = &TMainForm::FormClose,
    .Controls = {},
};

TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
    LoadLayout(*this, kMainLayout);
}

// Accepts every message box that appears and remembers its text.
struct MessageBoxWatcher {
    MessageBoxWatcher()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                box->accept();
            }
        });
        timer.start(10);
    }
    QTimer timer;
    std::vector<std::string> texts;
};
}  // namespace

TEST(Application, LifeOfTheMainForm)
{
    MessageBoxWatcher watcher;

    // CreateForm: the constructor loads the layout, OnCreate runs after it,
    // and its exception is shown without ending start-up.
    Application.CreateForm(TMainForm::Instance);
    TMainForm* form = TMainForm::Instance;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Application.MainForm(), form);
    EXPECT_TRUE(form->FCreated);
    EXPECT_TRUE(form->FCreatedWithReference);
    EXPECT_EQ(watcher.texts, std::vector<std::string>{"Create failed"});
    EXPECT_FALSE(form->Visible()) << "not shown before Run";

    // Run shows the main form and dispatches until it is closed. While it
    // runs, a handler may call ProcessMessages and see later events.
    int nestedDispatches = 0;
    bool sawClose = false;
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(form->Visible());
        QTimer::singleShot(0, [&] { ++nestedDispatches; });
        QTimer::singleShot(0, [&] { form->Close(); });
        while (!Application.Terminated())
            Application.ProcessMessages();
        sawClose = form->FCloses == 1;
    });
    Application.Run();
    EXPECT_EQ(nestedDispatches, 1);
    EXPECT_TRUE(sawClose);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(TMainForm::Instance, nullptr) << "Run ends by destroying the forms";
    EXPECT_EQ(Application.MainForm(), nullptr);
}
