// headless_render.cpp - "&Run" and its frames without a window.
//
// The render makes the main window (never shown, on no display) so that
// start-up is exactly the program's, then takes the loop's own frame step on
// layer 0. Showing a frame changes no byte of the layer, so the render's
// show does nothing but save the last frame.
#include "instrument/headless_render.h"

#include "desktop/headless.h"
#include "desktop/quit_signals.h"
#include "files/output_file.h"
#include "instrument/eye_opening.h"
#include "instrument/instrument.h"
#include "instrument/picture_file.h"
#include "instrument/waveform_export.h"
#include "main_window/label_face_warning.h"
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/application.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void PrintEyes(const TInstrument& instrument, std::ostream& out)
{
    const WaveformNoise& noise = instrument.Noise();
    const EyeTools& tools = instrument.Tools();
    int k = 1;
    for (const EyeOpening& eye :
        MeasureEyes(noise.Unlimited(), tools.Clean(noise), TargetTopLevel(tools.WaveformTarget())))
        out << DescribeEye(k++, eye) << '\n';
}

// The progress line of a long render on a terminal. It waits a little
// before it shows, so that a short render shows nothing, and asks the clock
// only every few frames.
class RenderProgress {
public:
    RenderProgress(std::ostream& err, bool shown, int frames)
        : FErr(err), FEnabled(shown), FFrames(frames)
    {
    }
    ~RenderProgress() { Clear(); }
    RenderProgress(const RenderProgress&) = delete;
    RenderProgress& operator=(const RenderProgress&) = delete;

    void FrameDone(int frame)
    {
        if (!FEnabled || frame % kFramesBetweenLooks != 0)
            return;
        const Clock::time_point now = Clock::now();
        if (now - FStart < kQuietStart || now - FLastShown < kBetweenUpdates)
            return;
        const double done = static_cast<double>(frame) / FFrames;
        const double elapsed = std::chrono::duration<double>(now - FStart).count();
        const double left = elapsed / done - elapsed;
        // The first look decides: a render that will soon be done shows nothing.
        if (!FShowing && left < 0.5)
            return;
        char line[96];
        std::snprintf(line, sizeof line, "\reyediagram: rendering %3.0f%% done, %s left\x1b[K",
            100 * done, TimeLeft(left, FLeftText));
        FErr << line << std::flush;
        FShowing = true;
        FLastShown = now;
    }

    void Clear()
    {
        if (FShowing)
            FErr << "\r\x1b[K" << std::flush;
        FShowing = false;
    }

private:
    static constexpr int kFramesBetweenLooks = 64;
    static constexpr auto kQuietStart = std::chrono::milliseconds(500);
    static constexpr auto kBetweenUpdates = std::chrono::milliseconds(200);

    static const char* TimeLeft(double seconds, char (&text)[32])
    {
        const long whole = static_cast<long>(seconds + 0.5);
        if (whole < 60)
            std::snprintf(text, sizeof text, "%ld s", whole);
        else if (whole < 3600)
            std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
        else
            std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole / 60 % 60);
        return text;
    }

    std::ostream& FErr;
    const bool FEnabled;
    const int FFrames;
    const Clock::time_point FStart = Clock::now();
    Clock::time_point FLastShown{};
    bool FShowing = false;
    char FLeftText[32] = {};
};

// Frames 1 to frames as the loop takes them (the instrument's step, the
// window's own with the default tools); the picture frame `frames` showed
// is written to fileName. A quit signal ends the loop at the next frame,
// with nothing written.
bool RenderFrames(TInstrument& instrument, const TXImage3& image, int frames,
    const std::string& fileName, RenderProgress& progress, std::string& error)
{
    bool saved = false;
    for (int frame = 1; frame <= frames && !QuitSignalNoted(); ++frame) {
        instrument.Tools().StepFrame([&](int layer) {
            if (frame == frames)
                saved = SavePicture(image, layer, fileName, error);
        });
        progress.FrameDone(frame);
    }
    progress.Clear();
    return saved;
}

}  // namespace

int RunHeadless(const ProgramOptions& options, TInstrument& instrument, std::ostream& out,
    std::ostream& err, bool errIsTerminal)
{
    if (options.renderFrames == 0) {  // the first waveform's eyes or its numbers
        ComputePulseResponse();
        instrument.NewWaveform();
        if (options.eyeOpening) {
            PrintEyes(instrument, out);
            return kExitSuccess;
        }
        std::string error;
        if (ExportWaveform(options.exportWaveform, instrument.Tools().Clean(instrument.Noise()),
                instrument.Noise().Unlimited(), out, error))
            return kExitSuccess;
        err << "eyediagram: " << error << '\n';
        return kExitFailure;
    }
    // An output that can never be written is refused before the work.
    std::string error;
    if (!CheckOutputFile(options.outputFile, error)) {
        err << "eyediagram: " << error << '\n';
        return kExitFailure;
    }
    NoteQuitSignals();
    UseNoDisplay();
    Application.CreateForm(Form1);
    WarnIfNoLabelFace(Application.LayoutFace(), err);
    instrument.Install(*Form1);
    instrument.NewWaveform();
    RenderProgress progress(err, errIsTerminal, options.renderFrames);
    const bool saved = RenderFrames(
        instrument, *Form1->xmg, options.renderFrames, options.outputFile, progress, error);
    Application.Finalize();
    if (const int signal = QuitSignalNoted(); signal != 0 && !saved) {
        RemovePrivateRuntimeFolder();
        EndBySignal(signal);
    }
    if (saved)
        return kExitSuccess;
    err << "eyediagram: " << error << '\n';
    return kExitFailure;
}
