// eye_tools.cpp - the target, the jitter and the view in a Run and a frame.
#include "instrument/eye_tools.h"

#include "main_window/simulation/eye_frame.h"
#include "ximage3/ximage3.h"

// Keeps the picture, the chosen view and the density counts in step as Runs and frames go by. The
// view may be chosen before a picture is attached; Attach then does the start that SetView had to
// skip. A Run makes the waveform and resets the counts, and a frame is then drawn and faded
// according to the view.
void EyeTools::Attach(TXImage3& image)
{
    FImage = &image;
    if (FView == EyeView::Density)
        StartCounts();
}

void EyeTools::SetView(EyeView view)
{
    // Choosing density again while it is already shown keeps the counts gathered so far.
    const bool starting = view == EyeView::Density && FView != EyeView::Density;
    FView = view;
    if (starting)
        StartCounts();
}

void EyeTools::StartCounts()
{
    if (!FImage)
        return;
    AssignDensityColourMap(*FImage, 1);
    FCounts.Reset(FImage->FRowTables[1], Markers());
}

void EyeTools::ClearCounts()
{
    if (FView == EyeView::Density && FImage)
        FCounts.Reset(FImage->FRowTables[1], Markers());
}

void EyeTools::KeepColourMap()
{
    if (FView == EyeView::Density && FImage)
        AssignDensityColourMap(*FImage, 1);
}

// The form computed E2PR4's table at start-up; any other target, or coming
// back from one, computes the table again.
void EyeTools::NewWaveform(WaveformNoise& noise)
{
    if (target != PartialResponseTarget::E2pr4 || FTableTarget != PartialResponseTarget::E2pr4)
        ComputePulseResponse(target);
    // This must precede ClearCounts, whose reset takes its markers from FTableTarget.
    FTableTarget = target;
    jitter.Synthesize(target);
    noise.Apply(jitter.WaveformJittered());
    ClearCounts();
}

const float* EyeTools::Clean(const WaveformNoise& noise) const
{
    return jitter.WaveformJittered() ? jitter.Clean() : noise.Noiseless();
}

std::span<const uint32_t> EyeTools::Markers() const
{
    return MarkerRows(FTableTarget);
}

int EyeTools::DrawFrame()
{
    RowTable rows = FImage->FRowTables[0];
    if (FView == EyeView::Persistence) {
        DrawEyeFrame(rows, Markers());
        return 0;
    }
    DrawDensityFrame(rows, FImage->FRowTables[1], FCounts, Markers());
    // The result is the layer to show: 0 for persistence, 1 for density.
    return 1;
}

void EyeTools::FadeFrame()
{
    FadeEyeLayer(FImage->FRowTables[0]);
}
