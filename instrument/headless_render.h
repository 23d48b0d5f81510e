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
//                   --output as an indexed PNG ("-": standard output)
//
// A render is quiet on success (but for the one warning on err when no face
// can stand in for the axis labels': main_window/label_face_warning.h). One
// that takes more than about a second shows how far it is on standard error
// when that is a terminal: one line, updated in place, with the per cent
// done and the time left, cleared at the end. SIGINT, SIGTERM or SIGHUP
// during a render end it at the next frame, with no file written, and the
// process ends by that signal.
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
// (one line on err, and no file left behind; an output that can never be
// written is refused before the work). The instrument holds the command
// line's settings (TInstrument::Start). errIsTerminal: whether err shows
// on a terminal, where the progress of a long render goes.
int RunHeadless(const ProgramOptions& options, TInstrument& instrument, std::ostream& out,
    std::ostream& err, bool errIsTerminal);
