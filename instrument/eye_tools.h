// eye_tools.h - EyeTools: the eye for studying partial-response channels,
// the state of its tools and what they do to a Run and to a frame.
//
//   target   PR4, EPR4 or E2PR4 (the default): the pulse table of the Runs
//            to come, and from each Run on the markers at its thresholds
//   jitter   transition jitter of the waveforms to come (jitter.h)
//   view     persistence (the default) or density (density_view.h), from
//            the next frame on
//
// With the defaults a Run and a frame are exactly the window's own: the
// table is the one the form made and the frame is StepEyeFrame on layer 0;
// layer 1 is never touched.
#pragma once

#include "instrument/density_view.h"
#include "instrument/jitter.h"
#include "instrument/noise.h"
#include "main_window/simulation/channel_model.h"

#include <span>

class TXImage3;

class EyeTools {
public:
    PartialResponseTarget target = PartialResponseTarget::E2pr4;
    WaveformJitter jitter;

    // The picture whose layers the frames draw on; set once the window is
    // made (the density view then starts, when it was asked for).
    void Attach(TXImage3& image);

    // The view from the next frame on. Starting the density view starts
    // its counts afresh and gives layer 1 its colour map.
    EyeView View() const { return FView; }
    void SetView(EyeView view);

    // The waveform of a new Run: the target's table (recomputed only when it
    // is not the one PulseResponse holds), the synthesis with any jitter,
    // then noise; the density view starts its counts afresh.
    void NewWaveform(WaveformNoise& noise);
    // The target of the current waveform, and its ideal waveform (without
    // jitter or noise).
    PartialResponseTarget WaveformTarget() const { return FTableTarget; }
    const float* Clean(const WaveformNoise& noise) const;
    std::span<const uint32_t> Markers() const;

    // Whether a frame is the window's own (E2PR4's markers, persistence).
    bool PlainFrame() const
    {
        return FView == EyeView::Persistence && FTableTarget == PartialResponseTarget::E2pr4;
    }
    // One frame as the loop takes it: draws, lets show(layer) put the layer
    // the picture shows on the screen, then fades layer 0. Allocates nothing.
    template <typename Show> void StepFrame(Show&& show)
    {
        const int layer = DrawFrame();
        show(layer);
        FadeFrame();
    }
    int ShownLayer() const { return FView == EyeView::Density ? 1 : 0; }
    // Clear: the counts afresh (the caller clears layer 0).
    void ClearCounts();
    // The colour map on layer 1 again, after a palette file gave it others.
    void KeepColourMap();

    const DensityCounts& Counts() const { return FCounts; }

private:
    int DrawFrame();
    void FadeFrame();
    void StartCounts();

    TXImage3* FImage = nullptr;
    EyeView FView = EyeView::Persistence;
    PartialResponseTarget FTableTarget = PartialResponseTarget::E2pr4;
    DensityCounts FCounts;
};
