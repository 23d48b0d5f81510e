// instrument.h - the eye as an instrument: frame-rate cap, noise, eye
// opening, palette and picture files, from the command line and from the
// picture's context menu. Every one of them is opt-in: with no option and
// no menu choice the program does exactly what it does without them.
//
// Three calls tie it into the program:
//   StartInstrument      from main, before the window: takes the command
//                        line's settings and runs the modes that need no
//                        window (--render, --eye-opening)
//   InstallInstrument    at the end of the main window's FormCreate: the
//                        palette file named on the command line, and the
//                        picture's context menu
//   WaveformSynthesized  right after each SynthesizeWaveform of "&Run":
//                        the noise, and the eye-opening window follows
#pragma once

#include "main_window/command_line.h"

#include <optional>
#include <ostream>

class TForm1;

// The exit status when the program is done without a window (a mode that
// needs none has run, or the palette file named cannot be read: one line on
// err, status 1); empty when the window is to open.
std::optional<int> StartInstrument(
    const ProgramOptions& options, std::ostream& out, std::ostream& err);

void InstallInstrument(TForm1& form);

void WaveformSynthesized(TForm1& form);
