// instrument.cpp - the command line's settings and the three calls that
// tie the instrument into the program.
#include "main_window/instrument.h"

#include "main_window/frame_rate.h"
#include "main_window/headless_render.h"
#include "main_window/main_form.h"
#include "main_window/noise.h"
#include "main_window/picture_menu.h"

#include <cstring>

namespace {
// The bytes a palette file named on the command line supplied, waiting for
// the image component that FormCreate sets up.
struct StagedPalette {
    PALETTEENTRY entries[256];
    size_t bytes;
};
std::optional<StagedPalette> gStagedPalette;
}  // namespace

std::optional<int> StartInstrument(
    const ProgramOptions& options, std::ostream& out, std::ostream& err)
{
    SetFrameRate(options.frameRate);
    gNoiseSnrDb = options.snrDb;
    if (!options.paletteFile.empty()) {
        StagedPalette staged{};
        const std::optional<size_t> bytes = ReadPaletteFile(options.paletteFile, staged.entries);
        if (!bytes) {
            err << "eyediagram: cannot read the palette file '" << options.paletteFile
                << "' (missing, unreadable or not a regular file)\n";
            return kExitFailure;
        }
        staged.bytes = *bytes;
        gStagedPalette = staged;
    }
    if (options.renderFrames > 0 || options.eyeOpening)
        return RunHeadless(options, out, err);
    return std::nullopt;
}

// The file's bytes over the start-up palette by the component's rules, then
// both layers and the picture take the colours, as "Load palette..." does.
void InstallInstrument(TForm1& form)
{
    TXImage3& image = *form.xmg;
    if (gStagedPalette) {
        std::memcpy(image.FPalEntries, gStagedPalette->entries, gStagedPalette->bytes);
        image.AssignPalette(0);
        image.AssignPalette(1);
        image.Canvas()->Draw(0, 0, image.FBitmaps[0]);
    }
    new TPictureMenu(form);
}

void WaveformSynthesized(TForm1& form)
{
    AddWaveformNoise();
    if (TPictureMenu* menu = PictureMenuOf(form))
        menu->WaveformChanged();
}
