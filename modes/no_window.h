// no_window.h - the modes that need no window and no display.
//
//   --render N        render.h
//   --eye-opening     prints the eyes of the first waveform (with the
//                     instrument's tools), one line each:
//                     "eye K: height H width W", and on the Lorentzian
//                     channel one more, "equaliser taps N mse M noise_gain G"
//   --export-waveform FILE.csv  writes the first waveform as numbers
//                     (instrument/waveform_export.h), "-" to standard output
//   --error-rate      error_rate_run.h
#pragma once

#include "modes/command_line.h"

#include <ostream>

class TInstrument;

// Whether the command line asks for a mode without a window.
inline bool NeedsNoWindow(const ProgramOptions& options)
{
    return options.renderFrames > 0 || options.eyeOpening || !options.exportWaveform.empty()
        || options.errorRate.has_value();
}

// Runs the mode the command line asks for; the program's exit status (0, or
// 1 when an output cannot be written, with one line on err). The instrument
// holds the command line's settings (apply_options.h).
//
// Standard output is written as desktop/standard_output.h writes it: every
// byte checked, and its close at the end too; a reader that has gone is a
// write that fails ("Broken pipe"), not a signal that ends the program
// before it has cleaned up. A name in a message is quoted as
// desktop/quoted_name.h quotes it.
int RunWithoutWindow(
    const ProgramOptions& options, TInstrument& instrument, std::ostream& err, bool errIsTerminal);
