// apply_options.cpp - the settings, and the palette file staged.
#include "modes/apply_options.h"

#include "desktop/quoted_name.h"
#include "instrument/instrument.h"
#include "ximage3/ximage3.h"

// Copies the parsed settings into the instrument one after another and reads the palette file
// last. That read is the one step here that returns a failure, and by then the other settings have
// already been applied.
std::optional<int> ApplyOptions(
    const ProgramOptions& options, TInstrument& instrument, std::ostream& err)
{
    instrument.pacer.SetFrameRate(options.frameRate);
    instrument.noise.snrDb = options.snrDb;
    instrument.target = options.target;
    instrument.jitter.percent = options.jitterPercent;
    // The taps count only together with a density; without one the instrument's channel is left as
    // it is.
    if (options.density)
        instrument.SetChannel(
            LorentzianSettings{*options.density, options.taps.value_or(kDefaultEqualiserTaps)});
    instrument.SetView(options.densityView ? EyeView::Density : EyeView::Persistence);
    if (options.seed)
        instrument.Seed(*options.seed);
    if (!options.paletteFile.empty()) {
        // Filled as a local first, so a failed read leaves the instrument's staged palette
        // untouched.
        TInstrument::StagedPalette staged{};
        const std::optional<size_t> bytes = ReadPaletteFile(options.paletteFile, staged.entries);
        if (!bytes) {
            err << "eyediagram: cannot read the palette file " << QuotedName(options.paletteFile)
                << " (missing, unreadable or not a regular file)\n";
            return kExitFailure;
        }
        staged.bytes = *bytes;
        instrument.stagedPalette = staged;
    }
    return std::nullopt;
}
