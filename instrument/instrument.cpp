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
    FTools.target = options.target;
    FTools.jitter.percent = options.jitterPercent;
    FTools.SetView(options.densityView ? EyeView::Density : EyeView::Persistence);
    if (options.seed) {
        // As the program's start-up does from 1: the state, then one draw.
        RandomState = *options.seed;
        (void)NextRandom();
    }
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
    FForm = &form;
    FTools.Attach(image);
    FMenu = new TPictureMenu(form, FPacer, FNoise, FTools);
    form.SetRunExtension(this);
}

void TInstrument::NewWaveform()
{
    FTools.NewWaveform(FNoise);
    if (FMenu)
        FMenu->WaveformChanged();
}

// The window's own step when it is the same frame, so the default loop is
// the window's call for call.
bool TInstrument::StepFrame()
{
    if (FTools.PlainFrame() || !FForm)
        return false;
    TXImage3& image = *FForm->xmg;
    FTools.StepFrame([&image](int layer) { image.Canvas()->Draw(0, 0, image.FBitmaps[layer]); });
    return true;
}
