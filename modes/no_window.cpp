// no_window.cpp - the first waveform's eyes and numbers, and the render.
#include "modes/no_window.h"

#include "desktop/quoted_name.h"
#include "desktop/standard_output.h"
#include "instrument/instrument.h"
#include "instrument/waveform_export.h"
#include "main_window/simulation/channel_model.h"
#include "modes/error_rate_run.h"
#include "modes/render.h"
#include "signal_models/eye_opening.h"

#include <string>

namespace {

// Runs the modes that need no window and turns their outcome into an exit status. RunWithoutWindow
// picks the error-rate run first, then the render, then the first waveform, whose eyes or samples
// are written out. The last two leave standard output open, and it is closed here so that a late
// write failure still counts.
std::string EyesText(const TInstrument& instrument)
{
    std::string lines;
    int k = 1;
    for (const EyeOpening& eye : MeasureEyes(
             instrument.Signal(), instrument.Clean(), Target(instrument.WaveformTarget()).topLevel))
        lines += DescribeEye(k++, eye) + '\n';
    // A null pointer means the waveform has no equaliser, and the text then ends with the eyes.
    if (const EqualiserDesign* equaliser = instrument.WaveformEqualiser())
        lines += DescribeEqualiser(*equaliser) + '\n';
    return lines;
}

// The eyes or the waveform; the exit status, with one line on err when the
// output cannot be written.
int RunFirstWaveform(const ProgramOptions& options, TInstrument& instrument, std::ostream& err)
{
    ComputePulseResponse();
    instrument.NewWaveform();
    std::string error;
    // The eye text wins if both outputs are asked for. Only an export has a file name to quote in
    // its error.
    const bool written = options.eyeOpening
        ? WriteStandardOutput(EyesText(instrument), error)
        : ExportWaveform(options.exportWaveform, instrument.Clean(), instrument.Signal(), error);
    if (written)
        return kExitSuccess;
    err << "eyediagram: "
        << (options.eyeOpening ? error : WithQuotedName(error, options.exportWaveform)) << '\n';
    return kExitFailure;
}

bool WritesStandardOutput(const ProgramOptions& options)
{
    return options.eyeOpening || options.exportWaveform == "-" || options.outputFile == "-";
}

}  // namespace

int RunWithoutWindow(
    const ProgramOptions& options, TInstrument& instrument, std::ostream& err, bool errIsTerminal)
{
    // Comes before any mode writes, so that a reader that has gone away shows up as a write error
    // and not as a silent end by SIGPIPE.
    ReportBrokenPipes();
    // It writes and closes its own output as each point finishes.
    if (options.errorRate)
        return RunErrorRate(*options.errorRate, err, errIsTerminal);
    const int status = options.renderFrames > 0 ? RunRender(options, instrument, err, errIsTerminal)
                                                : RunFirstWaveform(options, instrument, err);
    std::string error;
    // A run that failed has given its own status and is returned as it is. Closing is tried only
    // after success, and a failure there turns the 0 into a 1.
    if (status != kExitSuccess || !WritesStandardOutput(options) || CloseStandardOutput(error))
        return status;
    err << "eyediagram: " << error << '\n';
    return kExitFailure;
}
