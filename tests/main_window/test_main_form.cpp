// The main window as the application creates it: its stored layout, and
// the state FormCreate leaves behind (palette, layers, picture, pulse
// response, dialog option), plus the bindings of its events.
#include "main_window/channel_model.h"
#include "main_window/main_form.h"
#include "platform/application.h"
#include "platform/open_dialog.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstring>

namespace {
constexpr QRgb Black = 0xFF000000;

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
        pulseBefore = PulseResponse[85];
        dialogOptionBefore = DialogsStartInCurrentDirectory();
        Application.CreateForm(Form1);
    }

    static inline float pulseBefore = 0;
    static inline bool dialogOptionBefore = false;
};
}  // namespace

TEST_F(MainFormStartUp, WindowFollowsItsStoredLayout)
{
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Application.MainForm(), Form1);
    EXPECT_EQ(Form1->Name, "Form1");
    EXPECT_EQ(Form1->Caption(), "Eye Diagram for E2PR4");
    EXPECT_EQ(Form1->ClientWidth(), 614);
    EXPECT_EQ(Form1->ClientHeight(), 469);
    EXPECT_EQ(Form1->BorderStyle(), bsSingle);
    EXPECT_EQ(Form1->BorderIcons(), TBorderIcons(biSystemMenu | biMinimize));
    EXPECT_EQ(Form1->Widget()->minimumSize(), Form1->Widget()->maximumSize()) << "fixed size";
    EXPECT_FALSE(Form1->Widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Form1->Position(), poDesktopCenter);
    EXPECT_EQ(Form1->Color(), clBtnFace);
    EXPECT_EQ(Form1->Font.Name(), "MS Sans Serif");
    EXPECT_EQ(Form1->Font.Height(), -11);
    EXPECT_EQ(Form1->Font.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(Form1->Font.Style(), 0u);
    EXPECT_EQ(Form1->Font.Color, clWindowText);

    struct Expected {
        TButton* button;
        const char* name;
        const char* caption;
        int left, top, tabOrder;
    };
    for (const Expected& e : {Expected{Form1->Button1, "Button1", "&Run", 168, 432, 0},
             Expected{Form1->Button2, "Button2", "&Stop", 360, 432, 1}}) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.button, nullptr);
        EXPECT_EQ(e.button->Name, e.name);
        EXPECT_EQ(e.button->Owner(), Form1);
        EXPECT_EQ(e.button->Parent(), Form1);
        EXPECT_EQ(e.button->Caption(), e.caption);
        EXPECT_EQ(e.button->Left(), e.left);
        EXPECT_EQ(e.button->Top(), e.top);
        EXPECT_EQ(e.button->Width(), 75);
        EXPECT_EQ(e.button->Height(), 25);
        EXPECT_EQ(e.button->TabOrder(), e.tabOrder);
    }
    EXPECT_EQ(Form1->Button1->Widget()->nextInFocusChain(), Form1->Button2->Widget())
        << "Tab: Run, then Stop";
    ASSERT_NE(Form1->xmg, nullptr);
    EXPECT_EQ(Form1->xmg->Name, "xmg");
    EXPECT_EQ(Form1->xmg->Owner(), Form1);
    EXPECT_EQ(Form1->xmg->Parent(), Form1);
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
        EXPECT_EQ(PaletteColours(xmg.FBitmaps[2]->Palette())[i], Black)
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
            notBlack += picture.pixel(x, y) != Black;
    EXPECT_EQ(notBlack, 0);
}

TEST_F(MainFormStartUp, PulseResponsePaletteFileAndDialogOptionAreSet)
{
    EXPECT_EQ(pulseBefore, 0.0f);
    EXPECT_EQ(PulseResponse[85], 1.0f);
    EXPECT_EQ(Form1->xmg->FPaletteFile, "oscfade1.pal");
    EXPECT_FALSE(dialogOptionBefore);
    EXPECT_TRUE(DialogsStartInCurrentDirectory());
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
