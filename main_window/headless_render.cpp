// headless_render.cpp - "&Run" and its frames without a window.
//
// The render makes the main window (never shown, on no display) so that
// start-up is exactly the program's, then repeats the loop's drawing and
// fading on layer 0; showing a frame changes no byte of the layer, so it is
// left out.
#include "main_window/headless_render.h"

#include "main_window/channel_model.h"
#include "main_window/eye_frame.h"
#include "main_window/eye_opening.h"
#include "main_window/main_form.h"
#include "main_window/noise.h"
#include "main_window/picture_menu.h"
#include "platform/application.h"
#include "platform/headless.h"

#include <string>

namespace {

void PrintEyes(std::ostream& out)
{
    int k = 1;
    for (const EyeOpening& eye : MeasureEyes(UnlimitedWaveform(), NoiselessWaveform()))
        out << DescribeEye(k++, eye) << '\n';
}

// Frame 1 is drawn on the layer as start-up left it; every later one
// after the fade that follows the frame before it.
void DrawFrames(RowTable rows, int frames)
{
    for (int frame = 1; frame <= frames; ++frame) {
        if (frame > 1)
            FadeBuffer(rows, kPictureHeight, kPictureWidth);
        DrawEyeFrame(rows);
    }
}

}  // namespace

int RunHeadless(const ProgramOptions& options, std::ostream& out, std::ostream& err)
{
    const bool render = options.renderFrames > 0;
    if (render) {
        UseNoDisplay();
        Application.CreateForm(Form1);
    } else {
        ComputePulseResponse();
    }
    SynthesizeWaveform();
    AddWaveformNoise();
    if (options.eyeOpening)
        PrintEyes(out);
    if (!render)
        return kExitSuccess;

    DrawFrames(Form1->xmg->FRowTables[0], options.renderFrames);
    std::string error;
    const bool saved = SavePicture(*Form1->xmg, options.outputFile, error);
    Application.Finalize();
    if (saved)
        return kExitSuccess;
    err << "eyediagram: " << error << '\n';
    return kExitFailure;
}
