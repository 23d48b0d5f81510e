// main_form.cpp - the main window's stored layout and its start-up.
//
// The layout is data: LoadLayout builds the window, its three controls and
// the event bindings from it. FormCreate then turns it into the runtime
// layout and prepares the picture; it runs once the window and all its
// controls exist, before the window is first shown.
#include "main_window/main_form.h"

#include "main_window/channel_model.h"
#include "main_window/eye_frame.h"
#include "main_window/instrument.h"
#include "platform/open_dialog.h"

TForm1* Form1 = nullptr;

namespace {
const TControlLayout<TForm1> Form1Controls[] = {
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

const TFormLayout<TForm1> Form1Layout = {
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
    .Controls = Form1Controls,
};

// Picture placement in client pixels.
constexpr int PictureLeft = 50;
constexpr int PictureTop = 20;

// Every entry not written here stays as the component made it: black.
void WriteEyePalette(PALETTEENTRY* entries)
{
    for (uint32_t i = 0; i < RampLength; ++i) {
        const auto level = static_cast<uint8_t>(8 * i);
        entries[RampFirstIndex + i] = {0, level, level, 0};
    }
    entries[BackgroundIndex] = {0, 0, 0, 0};
    entries[MarkerIndex] = {0, 128, 0, 0};
    entries[FrameIndex] = {0, 255, 0, 0};
}

// Palette before size, as every layer is set up.
void PrepareLayer(TXImage3& image, int layer)
{
    image.AssignPalette(layer);
    image.ResizeBmp(layer, PictureWidth, PictureHeight);
}
}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner)
{
    LoadLayout(*this, Form1Layout);
}

void TForm1::FormCreate(TObject* /*Sender*/)
{
    // Only the palette-file dialog reads this: its suggested name has no
    // folder, so the dialog must open in the current directory.
    SetDialogsStartInCurrentDirectory(true);
    xmg->FPaletteFile = "oscfade1.pal";

    xmg->SetLeft(PictureLeft);
    xmg->SetTop(PictureTop);
    xmg->SetHeight(PictureHeight);
    xmg->SetWidth(PictureWidth);
    for (int layer = 0; layer < 2; ++layer) {
        xmg->FBitmaps[layer]->SetHeight(PictureHeight);
        xmg->FBitmaps[layer]->SetWidth(PictureWidth);
    }

    WriteEyePalette(xmg->FPalEntries);
    PrepareLayer(*xmg, 0);
    PrepareLayer(*xmg, 1);

    // The first use of the canvas gives the control its picture; the
    // layer's columns beyond the picture are clipped away.
    xmg->Canvas()->Draw(0, 0, xmg->FBitmaps[0]);

    ComputePulseResponse();
    InstallInstrument(*this);
}
