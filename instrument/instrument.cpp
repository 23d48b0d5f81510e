// instrument.cpp - the command line's settings, and the instrument tied into
// the main window.
#include "instrument/instrument.h"

#include "instrument/picture_menu.h"
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"

#include <cstring>

std::optional<int> TInstrument::Start(const ProgramOptions& options, std::ostream& err)
{
    FPacer.SetFrameRate(options.frameRate);
    FNoise.snrDb = options.snrDb;
    if (!options.paletteFile.empty()) {
        StagedPalette staged{};
        const std::optional<size_t> bytes = ReadPaletteFile(options.paletteFile, staged.entries);
        if (!bytes) {
            err << "eyediagram: cannot read the palette file '" << options.paletteFile
                << "' (missing, unreadable or not a regular file)\n";
            return kExitFailure;
        }
        staged.bytes = *bytes;
        FStagedPalette = staged;
    }
    return std::nullopt;
}

// The file's bytes over the start-up palette by the component's rules, then
// both layers and the picture take the colours, as "Load palette..." does.
void TInstrument::Install(TForm1& form)
{
    TXImage3& image = *form.xmg;
    if (FStagedPalette) {
        std::memcpy(image.FPalEntries, FStagedPalette->entries, FStagedPalette->bytes);
        image.AssignPalette(0);
        image.AssignPalette(1);
        image.Canvas()->Draw(0, 0, image.FBitmaps[0]);
    }
    FMenu = new TPictureMenu(form, FPacer, FNoise);
    form.SetRunExtension(this);
}

void TInstrument::NewWaveform()
{
    SynthesizeWaveform();
    FNoise.Apply();
    if (FMenu)
        FMenu->WaveformChanged();
}
