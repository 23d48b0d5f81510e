// install.cpp - the staged palette, the picture's menu and the run extension.
#include "instrument/install.h"

#include "instrument/instrument.h"
#include "instrument/picture_menu.h"
#include "main_window/main_form.h"

#include <cstring>

// Applies a staged palette, then joins the picture, its menu and the instrument to the main
// window.
void InstallInstrument(TInstrument& instrument, TForm1& form)
{
    TXImage3& image = *form.xmg;
    if (const auto& staged = instrument.stagedPalette) {
        std::memcpy(image.FPalEntries, staged->entries, staged->bytes);
        image.AssignPalette(0);
        image.AssignPalette(1);
        image.Canvas()->Draw(0, 0, image.FBitmaps[0]);
    }
    auto* menu = new TPictureMenu(form, instrument);
    // The menu is also the waveform follower. Attaching after the palette step lets a density
    // view's colour map on layer 1 survive.
    instrument.Attach(form, image, menu, menu);
    form.SetRunExtension(&instrument);
}
