// TForm built from a stored layout, its buttons, keyboard handling and the
// way exceptions from handlers are shown.
#include "platform/application.h"
#include "platform/button.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/registration.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {
// Builds a small form from a stored layout and checks it as a user would meet it: geometry, window
// flags, accelerators, Tab order, queued input, failing handlers, window states, drawing and
// closing. The constructor applies kTestLayout, which creates the three buttons and binds handlers
// that count clicks. Most form tests get a visible form from ShownForm, send Qt events to it and
// then read the counters, the focus or the window state. The last two tests show no window: one
// covers ownership among components, the other the registry of component classes.
class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* owner);

    // Filled by LoadLayout through the Make entries of kTestControls. Third has no OnClick there,
    // so a click on it would change neither counter.
    TButton* First = nullptr;
    TButton* Second = nullptr;
    TButton* Third = nullptr;
    int FFirstClicks = 0;
    int FSecondClicks = 0;
    bool FThrowOnFirst = false;

    void FirstClick(TObject*)
    {
        // Counted before the throw, so a click whose handler fails still shows as 1 in
        // FFirstClicks.
        ++FFirstClicks;
        if (FThrowOnFirst)
            throw Exception("Something went wrong");
    }
    void SecondClick(TObject*) { ++FSecondClicks; }
};

// Listed Second, First, Third: the list's own order is the tab order
// reversed (First -> Third -> Second), so the tab order must come from
// TabOrder, read from the right end.
const TControlLayout<TTestForm> kTestControls[] = {
    {.Make = Field<&TTestForm::Second>,
        .Name = "Second",
        .Left = 110,
        .Top = 60,
        .Width = 75,
        .Height = 25,
        .Caption = "&Stop",
        .TabOrder = 1,
        .OnClick = &TTestForm::SecondClick},
    {.Make = Field<&TTestForm::First>,
        .Name = "First",
        .Left = 10,
        .Top = 60,
        .Width = 75,
        .Height = 25,
        .Caption = "&Run",
        .TabOrder = 0,
        .OnClick = &TTestForm::FirstClick},
    {.Make = Field<&TTestForm::Third>,
        .Name = "Third",
        .Left = 10,
        .Top = 20,
        .Width = 75,
        .Height = 25,
        .Caption = "&Third",
        .TabOrder = 2},
};

// The tests compare against these values: the caption, the 200 by 100 client area and the font
// height of -11. A change here has to be made there too, also in the full screen test, which
// expects the same client size again.
const TFormLayout<TTestForm> kTestLayout = {
    .Name = "TestForm",
    .Left = 0,
    .Top = 0,
    .Caption = "Layout test",
    .ClientWidth = 200,
    .ClientHeight = 100,
    .BorderStyle = bsSingle,
    .BorderIcons = biSystemMenu | biMinimize,
    .Position = poDesktopCenter,
    .Color = clBtnFace,
    .Font = {"MS Sans Serif", -11, clWindowText, DEFAULT_CHARSET, 0},
    .PixelsPerInch = 96,
    .TextHeight = 13,
    .OldCreateOrder = false,
    .Controls = kTestControls,
};

TTestForm::TTestForm(TComponent* owner) : TForm(owner)
{
    // Runs in the constructor body, after the member initialisers have set the button pointers to
    // null; in the other order they would wipe what the layout stored.
    LoadLayout(*this, kTestLayout);
}

// Shows a fresh test form and waits until it is exposed.
std::unique_ptr<TTestForm> ShownForm()
{
    auto form = std::make_unique<TTestForm>(nullptr);
    form->Show();
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. If the window is not exposed in time, the failure is recorded and the form
    // is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    return form;
}

// Serves the failure message of the Tab test. The caption keeps its accelerator mark, so focus on
// Second reads "&Stop".
std::string FocusedCaption(const TTestForm& form)
{
    for (TButton* button : {form.First, form.Second, form.Third})
        if (button->Focused())
            return button->Caption();
    return "no button";
}

void WaitForClicks()
{
    // qWait goes on processing events while it waits, so the timer that ends an animated click can
    // fire. A plain sleep would hold that timer back and the click would not be counted.
    QTest::qWait(250);
}  // accelerators animate their click
}  // namespace

TEST(Form, LayoutGivesAFixedSizeWindowWithItsControls)
{
    TTestForm form(nullptr);
    EXPECT_EQ(form.Caption(), "Layout test");
    EXPECT_EQ(form.ClientWidth(), 200);
    EXPECT_EQ(form.ClientHeight(), 100);
    EXPECT_EQ(form.Widget()->minimumSize(), form.Widget()->maximumSize())
        << "the user cannot resize it";
    // BorderIcons in the layout names the system menu and the minimise icon but no maximise icon,
    // and the window flags have to mirror that choice.
    const Qt::WindowFlags flags = form.Widget()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

    // Fatal, because the lines below dereference both pointers.
    ASSERT_TRUE(form.First && form.Second);
    EXPECT_EQ(form.First->Owner(), &form);
    EXPECT_EQ(form.First->Caption(), "&Run");
    EXPECT_EQ(form.First->Name, "First");
    EXPECT_EQ(form.Second->Left(), 110);
    EXPECT_EQ(form.Second->Top(), 60);
    EXPECT_EQ(form.Second->Width(), 75);
    EXPECT_EQ(form.Second->Height(), 25);
    EXPECT_EQ(form.Font.Height(), -11);
    EXPECT_EQ(form.Font.Name(), "MS Sans Serif");
}

TEST(Form, AltAndTheAcceleratorLetterClickTheButton)
{
    auto form = ShownForm();
    // The key goes to the form's widget and not to a button; R finds First through the ampersand
    // in "&Run", as S finds Second through "&Stop".
    QTest::keyClick(form->Widget(), Qt::Key_R, Qt::AltModifier);
    WaitForClicks();
    EXPECT_EQ(form->FFirstClicks, 1);
    EXPECT_EQ(form->FSecondClicks, 0);
    QTest::keyClick(form->Widget(), Qt::Key_S, Qt::AltModifier);
    WaitForClicks();
    EXPECT_EQ(form->FSecondClicks, 1);
}

TEST(Form, TabAndShiftTabMoveTheFocusInTabOrder)
{
    auto form = ShownForm();
    form->First->SetFocus();
    EXPECT_TRUE(form->First->Focused());
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // A pointer to member, so the table can name the expected button while the loop looks it
        // up in the live form.
        TButton* TTestForm::*focused;
    };
    // Shift+Tab arrives as Backtab with Shift held, as from a keyboard.
    const Step steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, &TTestForm::Second},
        {Qt::Key_Tab, Qt::NoModifier, &TTestForm::Third},
        {Qt::Key_Tab, Qt::NoModifier, &TTestForm::First},  // wraps around
        {Qt::Key_Backtab, Qt::ShiftModifier, &TTestForm::Third},
        {Qt::Key_Backtab, Qt::ShiftModifier, &TTestForm::Second},
        {Qt::Key_Backtab, Qt::ShiftModifier, &TTestForm::First},
    };
    for (const Step& step : steps) {
        // Sent to whichever widget has the focus now, so each step starts where the one before
        // ended. A wrong step therefore tends to fail the later ones too, which is why the message
        // names the button that really has the focus.
        QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
        EXPECT_TRUE(((*form).*step.focused)->Focused())
            << "after " << QTest::toString(step.key) << ", focus is on " << FocusedCaption(*form);
    }
    form->Second->SetFocus();
    EXPECT_TRUE(form->Second->Focused());
}

TEST(Form, SpaceEnterAndReturnClickTheFocusedButton)
{
    auto form = ShownForm();
    form->Second->SetFocus();
    // The keys follow each other without a pause and share one wait afterwards. A count of 3 shows
    // that no key was lost while an earlier click was still being animated.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(QApplication::focusWidget(), key);
    WaitForClicks();
    EXPECT_EQ(form->FSecondClicks, 3);
    EXPECT_EQ(form->FFirstClicks, 0);
}

TEST(Form, ProcessMessagesDeliversQueuedUserInput)
{
    auto form = ShownForm();
    form->First->SetFocus();
    // A widget has a window handle only once its native window exists, so this needs the form that
    // ShownForm has already shown.
    QWindow* window = form->Widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    // Queued as the window system queues input: nothing reaches a widget
    // before the next dispatch. Space goes to the focused First, then a
    // mouse click on Second.
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    // Both halves of the keystroke are queued, since a push button clicks when Space is released,
    // not when it is pressed.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<Queued>(
            window, type, Qt::Key_Space, Qt::NoModifier, " ");
    // geometry() is relative to the button's parent, which serves as a window position as long as
    // that parent starts at the window's corner. For the layout's 110, 60, 75, 25 the centre is
    // 147, 72.
    const QPointF onSecond = form->Second->Widget()->geometry().center();
    QWindowSystemInterface::handleMouseEvent<Queued>(window, onSecond,
        window->mapToGlobal(onSecond), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    // The first button argument is the state after the event, so it is NoButton on release, while
    // the second names the button that changed.
    QWindowSystemInterface::handleMouseEvent<Queued>(window, onSecond,
        window->mapToGlobal(onSecond), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    EXPECT_EQ(form->FFirstClicks + form->FSecondClicks, 0) << "still queued";

    // This single call has to deliver the key pair and the mouse pair.
    Application.ProcessMessages();
    EXPECT_EQ(form->FFirstClicks, 1);
    EXPECT_EQ(form->FSecondClicks, 1);
}

TEST(Form, ExceptionFromAClickHandlerIsShownAndDispatchingGoesOn)
{
    auto form = ShownForm();
    form->FThrowOnFirst = true;
    QString shown;
    QTimer watcher;
    // The message box is open while mouseClick below is still running, so nothing after that call
    // could close it. The timer ticks in the box's own event loop, keeps the text and accepts the
    // box; without it the test would hang. Ticks with no message box open do nothing.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    watcher.start(20);
    QTest::mouseClick(static_cast<QPushButton*>(form->First->Widget()), Qt::LeftButton);
    EXPECT_EQ(shown, "Something went wrong");
    EXPECT_EQ(form->FFirstClicks, 1);

    QTest::mouseClick(static_cast<QPushButton*>(form->Second->Widget()), Qt::LeftButton);
    EXPECT_EQ(form->FSecondClicks, 1) << "the application goes on dispatching";
}

// A fixed-size window put into full screen (or maximised) by the window
// manager goes back to normal; a sizeable one keeps what it was given.
TEST(Form, AFixedSizeFormDoesNotStayFullScreen)
{
    for (const Qt::WindowState state : {Qt::WindowFullScreen, Qt::WindowMaximized}) {
        auto form = ShownForm();
        form->Widget()->setWindowState(state);
        // The return to normal does not happen within setWindowState, so the state is polled for
        // up to 5000 ms.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return form->Widget()->windowState() == Qt::WindowNoState; }, 5000))
            << "state " << state;
        EXPECT_EQ(form->ClientWidth(), 200);
        EXPECT_EQ(form->ClientHeight(), 100);
        EXPECT_TRUE(form->Visible());

        TTestForm sizeable(nullptr);
        // Set before Show, so the window first appears as sizeable and differs from form only in
        // its border style.
        sizeable.SetBorderStyle(bsSizeable);
        sizeable.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sizeable.Widget()));
        sizeable.Widget()->setWindowState(state);
        // A fixed wait, because the expected result is that nothing happens and there is no change
        // to poll for. It gives a mistaken return to normal time to show itself.
        QTest::qWait(100);
        EXPECT_EQ(sizeable.Widget()->windowState(), state) << "a sizeable form may fill the screen";
    }
}

TEST(Form, CanvasSurfaceKeepsItsDrawingAcrossHideAndShow)
{
    auto form = ShownForm();
    form->Canvas()->MoveTo(5, 5);
    form->Canvas()->LineTo(5, 40);
    form->Widget()->showMinimized();
    QTest::qWait(20);
    form->Widget()->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    // The line runs down column 5 from row 5 towards row 40, so pixel (5, 20) lies on it and (6,
    // 20) just beside it. The second check shows that the line is one pixel wide and the surface
    // not simply black.
    const QImage shot = form->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(5, 20), qRgb(0, 0, 0));
    EXPECT_NE(shot.pixel(6, 20), qRgb(0, 0, 0));
}

TEST(Form, CloseRunsOnCloseAndCaNoneKeepsTheWindowOpen)
{
    auto form = ShownForm();
    int closes = 0;
    TCloseAction answer = caNone;
    // answer is captured by reference, so changing it between the two Close calls changes the
    // reply. The action arrives preset to caHide, and the handler has to overwrite it to keep the
    // window open.
    form->OnClose = [&](TObject* sender, TCloseAction& action) {
        EXPECT_EQ(sender, form.get());
        EXPECT_EQ(action, caHide);
        ++closes;
        action = answer;
    };
    form->Close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(form->Visible());
    answer = caHide;
    form->Close();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(Application.Terminated()) << "only the main form ends the application";
}

TEST(Component, OwnerDestroysWhatItOwns)
{
    struct TCounted : TComponent {
        TCounted(TComponent* owner, int* counter) : TComponent(owner), FAlive(counter)
        {
            ++*FAlive;
        }
        ~TCounted() override { --*FAlive; }
        int* FAlive;
    };
    int alive = 0;
    auto* owner = new TComponent(nullptr);
    auto* child = new TCounted(owner, &alive);
    // Owned by child and not by owner, so it counts in alive but not in owner's list: 3 alive, 2
    // listed.
    new TCounted(child, &alive);
    new TCounted(owner, &alive);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete child;  // leaves its owner's list
    // Deleting child took its own component along, so alive falls from 3 to 1 and not to 2.
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(owner->ComponentCount(), 1);
    // Had child stayed in the list, it would be destroyed a second time here.
    delete owner;
    EXPECT_EQ(alive, 0);
}

TEST(Registration, ClassesStandOnTheirPageInOrder)
{
    const TComponentClass buttons = ClassOf<TButton>("TButton");
    const TComponentClass forms = ClassOf<TTestForm>("TTestForm");
    RegisterComponents("Test page", {buttons, forms});
    const auto page = RegisteredComponents("Test page");
    // Fatal, because page[0] and page[1] are read below.
    ASSERT_EQ(page.size(), 2u);
    EXPECT_STREQ(page[0].ClassName, "TButton");
    EXPECT_EQ(page[1], forms);
    EXPECT_TRUE(RegisteredComponents("No such page").empty());

    const std::optional<TRegisteredComponent> found = FindRegisteredComponent("TTestForm");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->page, "Test page");
    EXPECT_EQ(found->componentClass, forms);
    EXPECT_FALSE(FindRegisteredComponent("TNoSuchClass").has_value());

    TComponent owner(nullptr);
    // No delete is needed: the new button belongs to owner, which destroys it at the end of the
    // test.
    TComponent* made = page[0].Create(&owner);
    EXPECT_NE(dynamic_cast<TButton*>(made), nullptr);
    EXPECT_EQ(made->Owner(), &owner);
}
