// no_window.cpp - the first waveform's eyes and numbers, and the render.
#include "modes/no_window.h"

#include "instrument/instrument.h"
#include "instrument/waveform_export.h"
#include "main_window/simulation/channel_model.h"
#include "modes/render.h"
#include "signal_models/eye_opening.h"

#include <string>

namespace {

void PrintEyes(const TInstrument& instrument, std::ostream& out)
{
    int k = 1;
    for (const EyeOpening& eye : MeasureEyes(
             instrument.Signal(), instrument.Clean(), Target(instrument.WaveformTarget()).topLevel))
        out << DescribeEye(k++, eye) << '\n';
    if (const EqualiserDesign* equaliser = instrument.WaveformEqualiser())
        out << DescribeEqualiser(*equaliser) << '\n';
}

}  // namespace

int RunWithoutWindow(const ProgramOptions& options, TInstrument& instrument, std::ostream& out,
    std::ostream& err, bool errIsTerminal)
{
    if (options.renderFrames > 0)
        return RunRender(options, instrument, err, errIsTerminal);
    ComputePulseResponse();
    instrument.NewWaveform();
    if (options.eyeOpening) {
        PrintEyes(instrument, out);
        return kExitSuccess;
    }
    std::string error;
    if (ExportWaveform(options.exportWaveform, instrument.Clean(), instrument.Signal(), out, error))
        return kExitSuccess;
    err << "eyediagram: " << error << '\n';
    return kExitFailure;
}
