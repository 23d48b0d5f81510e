// apply_options.h - the command line's settings given to the instrument.
//
// Before the window and before the modes that need none: the frame-rate
// cap, the noise, the target, the jitter, the view, the seed of every random
// stream (the program's generator as its start-up does from 1, the state
// then one draw, and the noise's and the jitter's generators;
// instrument/instrument.h) and the palette file, read now and staged for the
// window (instrument/install.h).
#pragma once

#include "modes/command_line.h"

#include <optional>
#include <ostream>

class TInstrument;

// The exit status when the program cannot go on (the palette file named
// cannot be read: one line on err, status 1); empty when it can.
std::optional<int> ApplyOptions(
    const ProgramOptions& options, TInstrument& instrument, std::ostream& err);
