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
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/application.h"

#include <string>

namespace {

void PrintEyes(const WaveformNoise& noise, std::ostream& out)
{
    int k = 1;
    for (const EyeOpening& eye : MeasureEyes(noise.Unlimited(), noise.Noiseless()))
        out << DescribeEye(k++, eye) << '\n';
}

// Frames 1 to frames as the loop takes them; the picture frame `frames`
// showed is written to fileName.
bool RenderFrames(
    const TXImage3& image, int frames, const std::string& fileName, std::string& error)
{
    bool saved = false;
    for (int frame = 1; frame <= frames; ++frame)
        StepEyeFrame(image.FRowTables[0], [&] {
            if (frame == frames)
                saved = SavePicture(image, fileName, error);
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
        PrintEyes(instrument.Noise(), out);
    if (!render)
        return kExitSuccess;

    std::string error;
    const bool saved = RenderFrames(*Form1->xmg, options.renderFrames, options.outputFile, error);
    Application.Finalize();
    if (saved)
        return kExitSuccess;
    err << "eyediagram: " << error << '\n';
    return kExitFailure;
}
