// headless_render.cpp - "&Run" and its frames without a window.
//
// The render makes the main window (never shown, on no display) so that
// start-up is exactly the program's, then takes the loop's own frame step on
// layer 0. Showing a frame changes no byte of the layer, so the render's
// show does nothing but save the last frame.
#include "instrument/headless_render.h"

#include "desktop/headless.h"
#include "instrument/eye_opening.h"
#include "instrument/instrument.h"
#include "instrument/picture_file.h"
#include "instrument/waveform_export.h"
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/application.h"

#include <string>

namespace {

void PrintEyes(const TInstrument& instrument, std::ostream& out)
{
    const WaveformNoise& noise = instrument.Noise();
    const EyeTools& tools = instrument.Tools();
    int k = 1;
    for (const EyeOpening& eye :
        MeasureEyes(noise.Unlimited(), tools.Clean(noise), TargetTopLevel(tools.WaveformTarget())))
        out << DescribeEye(k++, eye) << '\n';
}

// Frames 1 to frames as the loop takes them (the instrument's step, the
// window's own with the default tools); the picture frame `frames` showed
// is written to fileName.
bool RenderFrames(TInstrument& instrument, const TXImage3& image, int frames,
    const std::string& fileName, std::string& error)
{
    bool saved = false;
    for (int frame = 1; frame <= frames; ++frame)
        instrument.Tools().StepFrame([&](int layer) {
            if (frame == frames)
                saved = SavePicture(image, layer, fileName, error);
        });
    return saved;
}

}  // namespace

int RunHeadless(
    const ProgramOptions& options, TInstrument& instrument, std::ostream& out, std::ostream& err)
{
    const bool render = options.renderFrames > 0;
    if (render) {
        UseNoDisplay();
        Application.CreateForm(Form1);
        instrument.Install(*Form1);
    } else {
        ComputePulseResponse();
    }
    instrument.NewWaveform();
    if (options.eyeOpening)
        PrintEyes(instrument, out);
    if (!options.exportWaveform.empty()) {
        std::string error;
        if (!ExportWaveform(options.exportWaveform, instrument.Tools().Clean(instrument.Noise()),
                instrument.Noise().Unlimited(), out, error)) {
            err << "eyediagram: " << error << '\n';
            if (render)
                Application.Finalize();
            return kExitFailure;
        }
    }
    if (!render)
        return kExitSuccess;

    std::string error;
    const bool saved
        = RenderFrames(instrument, *Form1->xmg, options.renderFrames, options.outputFile, error);
    Application.Finalize();
    if (saved)
        return kExitSuccess;
    err << "eyediagram: " << error << '\n';
    return kExitFailure;
}
