// instrument.h - TInstrument: the eye as an instrument, and all the state of
// its tools: the frame-rate cap, the noise, the palette file named on the
// command line and the picture's context menu. Every one of them is opt-in:
// with no option and no menu choice the program does exactly what the
// window does by itself.
//
// The program owns one instrument and hands it to what needs it:
//   Start    from main, before the window and the modes that need none
//            (headless_render.h): takes the command line's settings
//   Install  once the main window is made: the palette file named on the
//            command line, the picture's context menu, and the instrument
//            as the window's run extension
// As the run extension it makes each new waveform (the target's table,
// synthesis with any jitter, then noise, then the eye-opening window
// follows), takes the frame step when a target or view asks for one of its
// own (eye_tools.h), and paces the frames.
#pragma once

#include "instrument/command_line.h"
#include "instrument/eye_tools.h"
#include "instrument/frame_rate.h"
#include "instrument/noise.h"
#include "main_window/run_extension.h"
#include "platform/gdi.h"

#include <optional>
#include <ostream>

class TForm1;
class TPictureMenu;

class TInstrument final : public TRunExtension {
public:
    // Takes the command line's settings. The exit status when the program
    // cannot go on (the palette file named cannot be read: one line on err,
    // status 1); empty when it can.
    std::optional<int> Start(const ProgramOptions& options, std::ostream& err);

    // Ties the tools into the main window, once it is made and before it is
    // shown. The instrument must outlive the window's use of it.
    void Install(TForm1& form);

    void NewWaveform() override;
    void FrameDispatched(bool (*stopRequested)()) override { FPacer.Pace(stopRequested); }
    bool StepFrame() override;

    FramePacer& Pacer() { return FPacer; }
    WaveformNoise& Noise() { return FNoise; }
    const WaveformNoise& Noise() const { return FNoise; }
    EyeTools& Tools() { return FTools; }
    const EyeTools& Tools() const { return FTools; }
    // Null until Install.
    TPictureMenu* Menu() const { return FMenu; }

private:
    // The bytes a palette file named on the command line supplied, waiting
    // for the image component that the main window sets up.
    struct StagedPalette {
        PALETTEENTRY entries[256];
        size_t bytes;
    };

    FramePacer FPacer;
    WaveformNoise FNoise;
    EyeTools FTools;
    TForm1* FForm = nullptr;
    std::optional<StagedPalette> FStagedPalette;
    TPictureMenu* FMenu = nullptr;
};
