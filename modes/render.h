// render.h - --render: the eye drawn and saved without a window.
//
// Start-up as the program does (any --palette applied), one "&Run" with the
// instrument's tools, N frames as the loop draws them, and the picture as
// frame N showed it, after its drawing and before its fade, written to
// --output as an indexed PNG ("-": standard output). The render makes the
// main window (never shown, on no display) so that start-up is exactly the
// program's, and takes the instrument's own frame step; showing a frame
// changes no byte of the layer, so its show only saves the last frame.
//
// A render is quiet on success (but for the one warning on err when no face
// can stand in for the axis labels': main_window/label_face_warning.h); a
// long one shows its progress on a terminal
// (render_progress.h). SIGINT, SIGTERM or SIGHUP during a render end it at
// the next frame, with no file written, and the process ends by that signal.
#pragma once

#include "modes/command_line.h"

#include <ostream>

class TInstrument;

// The program's exit status: 0, or 1 when the output cannot be written (one
// line on err, and no file left behind; an output that can never be written,
// a missing folder or a closed standard output, is refused before the
// work). errIsTerminal: whether err shows on a terminal, where the progress
// goes.
int RunRender(
    const ProgramOptions& options, TInstrument& instrument, std::ostream& err, bool errIsTerminal);
