// instrument.h - TInstrument: the eye as an instrument, and all the state of
// its tools. Every one of them is opt-in: with the defaults a Run and a
// frame are exactly the window's own.
//
//   target       PR4, EPR4 or E2PR4 (the default): the pulse table of the
//                Runs to come, and from each Run on the markers at its
//                thresholds (main_window/simulation/targets.h)
//   noise        white Gaussian noise on the waveforms to come
//                (signal_models/noise.h)
//   jitter       transition jitter of the waveforms to come
//                (signal_models/jitter.h)
//   view         persistence (the default) or density, from the next frame
//                (signal_models/density_counts.h, density_view.h)
//   frame rate   a cap on the animation's frame rate (frame_rate.h)
//
// Every random stream is keyed by one seed (--seed, 1 by default): the
// program's bits, the noise's deviates and the jitter's offsets, each a
// stream of its own, so that one tool never moves another's numbers.
//
// The program owns one instrument and hands it to the main window as its
// run extension (install.h); it makes every new waveform and takes every
// frame step, in the window and without one (the modes of modes/): the one
// frame step is StepFrame. The window's title names each new waveform's
// target ("Eye Diagram for PR4"); for E2PR4 it is the window's own caption.
// Nothing here allocates after Attach but a title that changes.
#pragma once

#include "instrument/density_view.h"
#include "instrument/frame_rate.h"
#include "main_window/run_extension.h"
#include "main_window/simulation/eye_frame.h"
#include "main_window/simulation/targets.h"
#include "platform/gdi.h"
#include "signal_models/density_counts.h"
#include "signal_models/jitter.h"
#include "signal_models/lorentzian_waveform.h"
#include "signal_models/noise.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class TForm;
class TPictureMenu;
class TXImage3;

// What follows each new waveform (the picture menu, for its eye-opening
// window).
class TWaveformFollower {
public:
    virtual ~TWaveformFollower() = default;
    virtual void WaveformChanged() = 0;
};

// The main window's title for a waveform of the target on the channel
// (empty: the ideal target): "Eye Diagram for " and the target's caption,
// then the channel when it is the Lorentzian one ("Eye Diagram for EPR4,
// Lorentzian PW50/T = 2.5").
std::string WindowTitle(
    PartialResponseTarget target, const std::optional<LorentzianSettings>& channel = {});

// "Lorentzian, PW50/T = 2.5": a density with one decimal at least.
std::string DensityCaption(double density);

class TInstrument final : public TRunExtension {
public:
    PartialResponseTarget target = PartialResponseTarget::E2pr4;
    WaveformNoise noise;
    WaveformJitter jitter;
    FramePacer pacer;

    // Every random stream from the seed key: the program's generator at key,
    // with the start-up's one draw, and the noise's and the jitter's from
    // GaussianNoise::KeyedSeed(key). Key 1 is the program's own start.
    void Seed(uint32_t key);
    // The key last given (1 until then), for the streams of what the tools
    // measure besides the waveform (the error-rate window's experiment).
    uint32_t SeedKey() const { return FSeedKey; }

    // The window, the picture whose layers the frames draw on, and what
    // follows its new waveforms; set once the window is made (the density
    // view then starts, when it was asked for).
    void Attach(TForm& window, TXImage3& image, TPictureMenu* menu, TWaveformFollower* follower);
    // Null until Attach.
    TPictureMenu* Menu() const { return FMenu; }

    // The view from the next frame on. Starting the density view starts
    // its counts afresh and gives layer 1 its colour map.
    EyeView View() const { return FView; }
    void SetView(EyeView view);

    // The channel of the Runs to come: the ideal target (empty, the default)
    // or the Lorentzian read-back at a density, equalised to the target
    // (signal_models/lorentzian_waveform.h). Choosing the Lorentzian channel
    // makes its buffers, so that no Run allocates.
    const std::optional<LorentzianSettings>& Channel() const { return FChannel; }
    void SetChannel(const std::optional<LorentzianSettings>& channel);

    // The waveform of a new Run: on the ideal channel the target's table
    // (recomputed only when it is not the one PulseResponse holds), the
    // synthesis with any jitter, then noise; on the Lorentzian one its
    // read-back with jitter and noise, equalised. The density view starts
    // its counts afresh, the window's title names the target and the
    // channel, and the follower follows.
    void NewWaveform() override;
    // The target and channel of the current waveform, its equaliser (null on
    // the ideal channel), its jitter and noise, its ideal waveform (without
    // jitter or noise) and its signal as drawn before the picture's limit.
    PartialResponseTarget WaveformTarget() const { return FTableTarget; }
    const std::optional<LorentzianSettings>& WaveformChannel() const { return FWaveformChannel; }
    const EqualiserDesign* WaveformEqualiser() const;
    double WaveformJitterPercent() const;
    std::optional<double> WaveformSnrDb() const;
    const float* Clean() const;
    const float* Signal() const;
    std::span<const uint32_t> Markers() const { return Target(FTableTarget).markerRows; }

    // One frame as the loop takes it: draws, lets show(layer) put the layer
    // the picture shows on the screen, then fades layer 0. With the default
    // tools this is StepEyeFrame on layer 0, the window's own frame.
    template <typename Show> void StepFrame(Show&& show)
    {
        RowTable rows = Rows(0);
        if (FView == EyeView::Persistence) {
            StepEyeFrame(
                rows, [&] { show(0); }, Markers());
            return;
        }
        DrawDensityFrame(rows, Rows(1), FCounts, Markers());
        show(1);
        FadeEyeLayer(rows);
    }
    // The frame step of the window: the layer shown on the picture.
    void StepFrame() override;
    void FrameDispatched(bool (*stopRequested)()) override { pacer.Pace(stopRequested); }

    int ShownLayer() const { return FView == EyeView::Density ? 1 : 0; }
    // Clear: the counts afresh (the caller clears layer 0).
    void ClearCounts();
    // The colour map on layer 1 again, after a palette file gave it others.
    void KeepColourMap();
    const DensityCounts& Counts() const { return FCounts; }

    // The bytes of a palette file named on the command line, waiting for
    // the image component that the main window sets up (install.h).
    struct StagedPalette {
        PALETTEENTRY entries[256];
        size_t bytes;
    };
    std::optional<StagedPalette> stagedPalette;

private:
    RowTable Rows(int layer) const;
    void StartCounts();
    void NameTargetInTitle();
    void SynthesizeOnTheChannel();

    uint32_t FSeedKey = 1;
    std::optional<LorentzianSettings> FChannel;
    std::optional<LorentzianSettings> FWaveformChannel;
    std::unique_ptr<LorentzianWaveform> FLorentzian;
    double FWaveformJitterPercent = 0;
    std::optional<double> FWaveformSnrDb;
    std::optional<LorentzianSettings> FTitleChannel;
    TForm* FWindow = nullptr;
    TXImage3* FImage = nullptr;
    TPictureMenu* FMenu = nullptr;
    TWaveformFollower* FFollower = nullptr;
    EyeView FView = EyeView::Persistence;
    PartialResponseTarget FTableTarget = PartialResponseTarget::E2pr4;
    // The target the window's title names; its own caption names E2PR4.
    PartialResponseTarget FTitleTarget = PartialResponseTarget::E2pr4;
    DensityCounts FCounts;
};
