// headless_render.h - the modes that need no window and no display.
//
//   --eye-opening   prints the eyes of the first waveform (with any
//                   --snr, --target, --jitter), one line each:
//                   "eye K: height H width W"
//   --export-waveform FILE.csv  writes the first waveform as numbers
//                   (waveform_export.h), "-" to standard output
//   --render N      start-up as the program does (any --palette applied),
//                   one "&Run" (any --snr applied), N frames as the loop
//                   draws them, and the picture as frame N showed it,
//                   after its drawing and before its fade, written to
//                   --output as an indexed PNG
//
// Both together print the eyes of the waveform that is rendered.
#pragma once

#include "instrument/command_line.h"

#include <ostream>

class TInstrument;

// Whether the command line asks for a mode without a window.
inline bool NeedsNoWindow(const ProgramOptions& options)
{
    return options.renderFrames > 0 || options.eyeOpening || !options.exportWaveform.empty();
}

// The program's exit status: 0, or 1 when the output cannot be written
// (one line on err, and no file left behind). The instrument holds the
// command line's settings (TInstrument::Start).
int RunHeadless(
    const ProgramOptions& options, TInstrument& instrument, std::ostream& out, std::ostream& err);
