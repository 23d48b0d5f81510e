// render.cpp - "&Run" and its frames without a window.
#include "modes/render.h"

#include "desktop/headless.h"
#include "desktop/quit_signals.h"
#include "desktop/quoted_name.h"
#include "desktop/standard_output.h"
#include "files/output_file.h"
#include "instrument/install.h"
#include "instrument/instrument.h"
#include "instrument/picture_file.h"
#include "main_window/label_face_warning.h"
#include "main_window/main_form.h"
#include "modes/render_progress.h"
#include "platform/application.h"

#include <string>

namespace {

// Frames 1 to frames as the loop takes them; the picture frame `frames`
// showed is written to fileName. A quit signal ends the loop at the next
// frame, with nothing written.
bool RenderFrames(TInstrument& instrument, const TXImage3& image, int frames,
    const std::string& fileName, RenderProgress& progress, std::string& error)
{
    // Stays false when a quit signal ends the loop before the last frame, with error still empty;
    // RunRender tells that case from a failed write by the noted signal.
    bool saved = false;
    for (int frame = 1; frame <= frames && !QuitSignalNoted(); ++frame) {
        instrument.StepFrame([&](int layer) {
            // The picture is taken inside StepFrame's callback, because only there is the layer
            // being shown known.
            if (frame == frames)
                saved = SavePicture(image, layer, fileName, error);
        });
        progress.FrameDone(frame);
    }
    // Clears the progress line before the caller prints any error, so the message does not land on
    // top of it.
    progress.Clear();
    return saved;
}

}  // namespace

int RunRender(
    const ProgramOptions& options, TInstrument& instrument, std::ostream& err, bool errIsTerminal)
{
    std::string error;
    const bool toStandardOutput = options.outputFile == kStandardOutputName;
    if (!CheckOutputFile(options.outputFile, error)
        || (toStandardOutput && !CheckStandardOutput(error))) {
        err << "eyediagram: " << WithQuotedName(error, options.outputFile) << '\n';
        return kExitFailure;
    }
    NoteQuitSignals();
    // Must come before CreateForm, which makes the Qt application.
    UseNoDisplay();
    Application.CreateForm(Form1);
    WarnIfNoLabelFace(Application.LayoutFace(), err);
    InstallInstrument(instrument, *Form1);
    instrument.NewWaveform();
    RenderProgress progress(err, errIsTerminal, options.renderFrames);
    const bool saved = RenderFrames(
        instrument, *Form1->xmg, options.renderFrames, options.outputFile, progress, error);
    // Run is not called here, so the forms and the Qt application are destroyed by hand, before
    // either way out below.
    Application.Finalize();
    // A signal that arrives once the picture is saved does not undo it: the render still returns
    // success. Otherwise the runtime folder is removed first, since nothing after EndBySignal
    // would do it.
    if (const int signal = QuitSignalNoted(); signal != 0 && !saved) {
        RemovePrivateRuntimeFolder();
        EndBySignal(signal);
    }
    if (saved)
        return kExitSuccess;
    err << "eyediagram: " << WithQuotedName(error, options.outputFile) << '\n';
    return kExitFailure;
}
