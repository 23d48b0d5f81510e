// The main window as the application creates it: the window it shows, and
// the state FormCreate leaves behind (palette, layers, picture, pulse
// response, dialog option), plus the bindings of its events.
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "platform/application.h"
#include "platform/open_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
constexpr QRgb kBlack = 0xFF000000;

// The entry table the eye diagram needs; everything not listed is black.
std::array<PALETTEENTRY, 256> EyePalette()
{
    std::array<PALETTEENTRY, 256> entries{};
    for (int i = 0; i < 32; ++i)
        entries[96 + i] = {0, uint8_t(8 * i), uint8_t(8 * i), 0};
    entries[2] = {0, 128, 0, 0};
    entries[10] = {0, 255, 0, 0};
    return entries;
}

class MainFormStartUp : public testing::Test {
protected:
    // Created once, as the entry point does; what start-up changes is
    // recorded before it runs.
    static void SetUpTestSuite()
    {
        FPulseBefore = PulseResponse[kPulseOrigin];
        FDialogOptionBefore = DialogsStartInCurrentDirectory();
        Application.CreateForm(Form1);
    }

    static inline float FPulseBefore = 0;
    static inline bool FDialogOptionBefore = false;
};
}  // namespace

// The window as it comes up on the screen, read from the built widgets
// rather than from the layout: what lies at each client point, what the
// buttons say, and how the window sits on the desktop.
TEST_F(MainFormStartUp, ShownWindowPlacesItsControlsAsLaidOut)
{
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Application.MainForm(), Form1);
    QWidget* window = Form1->Widget();
    QWidget* run = Form1->Button1->Widget();
    QWidget* stop = Form1->Button2->Widget();
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    EXPECT_EQ(window->windowTitle(), "Eye Diagram for E2PR4");
    EXPECT_EQ(window->size(), QSize(614, 469));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Centred on the desktop, not at the stored 192, 106: the gaps on
    // either side differ by no more than the window frame's own borders.
    const QRect frame = window->frameGeometry();
    const QRect desktop = window->screen()->availableGeometry();
    const int slack = frame.width() - window->width() + frame.height() - window->height();
    EXPECT_LE(std::abs((frame.left() - desktop.left()) - (desktop.right() - frame.right())), slack);
    EXPECT_LE(std::abs((frame.top() - desktop.top()) - (desktop.bottom() - frame.bottom())), slack);

    // Each control fills its rectangle exactly: its corners hit it, the
    // points just outside them do not.
    struct Placed {
        const char* name;
        QWidget* widget;
        QRect rect;
    };
    const Placed placed[] = {{"xmg", Form1->xmg->Widget(), QRect(50, 20, 500, 400)},
        {"Button1", run, QRect(168, 432, 75, 25)}, {"Button2", stop, QRect(360, 432, 75, 25)}};
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        const QRect r = p.rect;
        for (QPoint in : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            EXPECT_EQ(window->childAt(in), p.widget) << in.x() << ", " << in.y();
        for (QPoint out : {r.topLeft() - QPoint(1, 0), r.topLeft() - QPoint(0, 1),
                 r.bottomRight() + QPoint(1, 0), r.bottomRight() + QPoint(0, 1)})
            EXPECT_NE(window->childAt(out), p.widget) << out.x() << ", " << out.y();
    }
    int shownChildren = 0;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        shownChildren += child->isVisible();
    EXPECT_EQ(shownChildren, 3);

    // The picture shows black in its place, the client area around it in
    // the window's colour; the buttons' text and font come from the layout.
    const QImage shot = window->grab().toImage();
    const QRgb face = ToQColor(clBtnFace).rgb();
    EXPECT_EQ(shot.pixel(50, 20), kBlack);
    EXPECT_EQ(shot.pixel(549, 419), kBlack);
    EXPECT_EQ(shot.pixel(49, 20), face);
    EXPECT_EQ(shot.pixel(550, 419), face);
    EXPECT_EQ(shot.pixel(600, 5), face);
    EXPECT_EQ(static_cast<QPushButton*>(run)->text(), "&Run");
    EXPECT_EQ(static_cast<QPushButton*>(stop)->text(), "&Stop");
    for (QWidget* w : {window, run, stop}) {
        EXPECT_EQ(w->font().family(), "MS Sans Serif");
        EXPECT_EQ(w->font().pixelSize(), 11);
    }
    window->hide();
}

TEST_F(MainFormStartUp, EntryTableHoldsTheEyeDiagramColoursAndLayersZeroAndOneShowThem)
{
    const std::array<PALETTEENTRY, 256> expected = EyePalette();
    const TXImage3& xmg = *Form1->xmg;
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&xmg.FPalEntries[i], &expected[i], sizeof(PALETTEENTRY)), 0);
        const QRgb colour = qRgb(expected[i].peRed, expected[i].peGreen, expected[i].peBlue);
        EXPECT_EQ(PaletteColours(xmg.FBitmaps[0]->Palette())[i], colour);
        EXPECT_EQ(PaletteColours(xmg.FBitmaps[1]->Palette())[i], colour);
        EXPECT_EQ(PaletteColours(xmg.FBitmaps[2]->Palette())[i], kBlack)
            << "layer 2 keeps its first palette";
    }
}

TEST_F(MainFormStartUp, LayersZeroAndOneAreSizedAndLayerTwoIsUntouched)
{
    const TXImage3& xmg = *Form1->xmg;
    for (int layer : {0, 1}) {
        SCOPED_TRACE(layer);
        TBitmap* bitmap = xmg.FBitmaps[layer];
        ASSERT_EQ(bitmap->Width(), 504);
        ASSERT_EQ(bitmap->Height(), 400);
        const RowTable rows = xmg.FRowTables[layer];
        EXPECT_EQ(rows[1] - rows[0], 504);
        EXPECT_EQ(rows[0], bitmap->ScanLine(399)) << "entry 0 is the bottom row";
        EXPECT_EQ(rows[399], bitmap->ScanLine(0)) << "entry 399 is the top row";
    }
    EXPECT_EQ(xmg.FBitmaps[2]->Width(), 0);
    EXPECT_EQ(xmg.FBitmaps[2]->Height(), 0);
}

TEST_F(MainFormStartUp, PictureIsABlack500By400ImageAtClient50_20)
{
    const TXImage3& xmg = *Form1->xmg;
    EXPECT_EQ(xmg.Left(), 50);
    EXPECT_EQ(xmg.Top(), 20);
    EXPECT_EQ(xmg.Width(), 500);
    EXPECT_EQ(xmg.Height(), 400);
    const QImage& picture = xmg.Picture();
    ASSERT_EQ(picture.size(), QSize(500, 400));
    int notBlack = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x)
            notBlack += picture.pixel(x, y) != kBlack;
    EXPECT_EQ(notBlack, 0);
}

TEST_F(MainFormStartUp, PulseResponsePaletteFileAndDialogOptionAreSet)
{
    EXPECT_EQ(FPulseBefore, 0.0f);
    EXPECT_EQ(PulseResponse[kPulseOrigin], 1.0f);
    EXPECT_EQ(Form1->xmg->FPaletteFile, "oscfade1.pal");
    EXPECT_FALSE(FDialogOptionBefore);
    EXPECT_TRUE(DialogsStartInCurrentDirectory());
}

// The focus starts on Run, first in the tab order, when a window is first
// shown; Tab goes to Stop and back, passing over the picture, and Shift+Tab
// goes the other way. A window of its own, so that this is its first showing.
TEST(MainFormFocus, StartsOnRunAndTabCyclesTheTwoButtons)
{
    TForm1 form(nullptr);
    form.AfterConstruction();
    QWidget* window = form.Widget();
    QWidget* run = form.Button1->Widget();
    QWidget* stop = form.Button2->Widget();
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(QApplication::focusWidget(), run);
    for (const auto& [modifier, next] : {std::pair{Qt::NoModifier, stop}, {Qt::NoModifier, run},
             {Qt::ShiftModifier, stop}, {Qt::ShiftModifier, run}}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifier);
        EXPECT_EQ(QApplication::focusWidget(), next)
            << (modifier == Qt::ShiftModifier ? "Shift+Tab" : "Tab");
    }
    window->hide();
}

// A second window of its own, so that running the animation leaves the
// application's window as start-up made it.
TEST(MainFormEvents, ButtonsAndCloseReachTheirHandlers)
{
    TForm1 form(nullptr);
    form.AfterConstruction();

    StopFlag = 0;
    form.Button2->OnClick(form.Button2);
    EXPECT_EQ(StopFlag, 1) << "&Stop";

    StopFlag = 0;
    TCloseAction action = caHide;
    form.OnClose(&form, action);
    EXPECT_EQ(StopFlag, 1) << "close";
    EXPECT_EQ(action, caHide) << "the close goes ahead";

    // "&Run" animates until "&Stop" arrives through the event dispatch.
    QTimer::singleShot(0, [&form] { form.Button2->OnClick(form.Button2); });
    form.Button1->OnClick(form.Button1);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_NE(form.xmg->FRowTables[0][0][0], 0) << "at least one frame was drawn into layer 0";
}
