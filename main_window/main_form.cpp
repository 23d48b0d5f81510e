// main_form.cpp - the main window's stored layout and its start-up.
//
// The layout is data: LoadLayout builds the window, its three controls and
// the event bindings from it. FormCreate then turns it into the runtime
// layout and prepares the picture; it runs once the window and all its
// controls exist, before the window is first shown.
#include "main_window/main_form.h"

#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/open_dialog.h"

TForm1* Form1 = nullptr;

namespace {
const TControlLayout<TForm1> kForm1Controls[] = {
    {.Make = Field<&TForm1::xmg>,
        .Name = "xmg",
        .Left = 16,
        .Top = 16,
        .Width = 105,
        .Height = 105},
    {.Make = Field<&TForm1::Button1>,
        .Name = "Button1",
        .Left = 168,
        .Top = 432,
        .Width = 75,
        .Height = 25,
        .Caption = "&Run",
        .TabOrder = 0,
        .OnClick = &TForm1::Button1Click},
    {.Make = Field<&TForm1::Button2>,
        .Name = "Button2",
        .Left = 360,
        .Top = 432,
        .Width = 75,
        .Height = 25,
        .Caption = "&Stop",
        .TabOrder = 1,
        .OnClick = &TForm1::Button2Click},
};

const TFormLayout<TForm1> kForm1Layout = {
    .Name = "Form1",
    .Left = 192,
    .Top = 106,
    .Caption = "Eye Diagram for E2PR4",
    .ClientWidth = 614,
    .ClientHeight = 469,
    .BorderStyle = bsSingle,
    .BorderIcons = biSystemMenu | biMinimize,
    .Position = poDesktopCenter,
    .Color = clBtnFace,
    .Font = {"MS Sans Serif", -11, clWindowText, DEFAULT_CHARSET, 0},
    .PixelsPerInch = 96,
    .TextHeight = 13,
    .OldCreateOrder = false,
    .OnCreate = &TForm1::FormCreate,
    .OnClose = &TForm1::FormClose,
    .Controls = kForm1Controls,
};

// Picture placement in client pixels.
constexpr int kPictureLeft = 50;
constexpr int kPictureTop = 20;

// Every entry not written here stays as the component made it: black.
void WriteEyePalette(PALETTEENTRY* entries)
{
    for (uint32_t i = 0; i < kRampLength; ++i) {
        const auto level = static_cast<uint8_t>(8 * i);
        entries[kRampFirstIndex + i] = {0, level, level, 0};
    }
    entries[kBackgroundIndex] = {0, 0, 0, 0};
    entries[kMarkerIndex] = {0, 128, 0, 0};
    entries[kFrameIndex] = {0, 255, 0, 0};
}

// Palette before size, as every layer is set up. Asked for 500 x 400, the
// layer comes out 504 x 400: ResizeBmp rounds a layer's width up to a
// multiple of 8, so every row table has a stride of 504 while only columns
// 0 .. 499 are drawn and shown (Draw clips the rest to the 500-wide picture).
void PrepareLayer(TXImage3& image, int layer)
{
    image.AssignPalette(layer);
    image.ResizeBmp(layer, kPictureWidth, kPictureHeight);
}
}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner)
{
    LoadLayout(*this, kForm1Layout);
}

void TForm1::FormCreate(TObject* /*Sender*/)
{
    // Only the palette-file dialog reads this: its suggested name has no
    // folder, so the dialog must open in the current directory.
    SetDialogsStartInCurrentDirectory(true);
    xmg->FPaletteFile = "oscfade1.pal";

    xmg->SetLeft(kPictureLeft);
    xmg->SetTop(kPictureTop);
    xmg->SetHeight(kPictureHeight);
    xmg->SetWidth(kPictureWidth);
    for (int layer = 0; layer < 2; ++layer) {
        xmg->FBitmaps[layer]->SetHeight(kPictureHeight);
        xmg->FBitmaps[layer]->SetWidth(kPictureWidth);
    }

    WriteEyePalette(xmg->FPalEntries);
    PrepareLayer(*xmg, 0);
    PrepareLayer(*xmg, 1);

    // The first use of the canvas gives the control its picture.
    xmg->Canvas()->Draw(0, 0, xmg->FBitmaps[0]);

    ComputePulseResponse();
}
