// instrument.cpp - the tools in a Run and a frame.
#include "instrument/instrument.h"

#include "main_window/simulation/channel_model.h"
#include "platform/form.h"
#include "ximage3/ximage3.h"

#include <cassert>

std::string WindowTitle(PartialResponseTarget target)
{
    return "Eye Diagram for " + std::string(Target(target).caption);
}

void TInstrument::Seed(uint32_t key)
{
    RandomState = key;
    (void)NextRandom();
    noise.Seed(key);
    jitter.Seed(key);
}

void TInstrument::Attach(
    TForm& window, TXImage3& image, TPictureMenu* menu, TWaveformFollower* follower)
{
    FWindow = &window;
    FImage = &image;
    FMenu = menu;
    FFollower = follower;
    if (FView == EyeView::Density)
        StartCounts();
}

RowTable TInstrument::Rows(int layer) const
{
    assert(FImage);
    return FImage->FRowTables[layer];
}

void TInstrument::SetView(EyeView view)
{
    const bool starting = view == EyeView::Density && FView != EyeView::Density;
    FView = view;
    if (starting)
        StartCounts();
}

void TInstrument::StartCounts()
{
    if (!FImage)
        return;
    AssignDensityColourMap(*FImage, 1);
    FCounts.Reset(FImage->FRowTables[1], Markers());
}

void TInstrument::ClearCounts()
{
    if (FView == EyeView::Density && FImage)
        FCounts.Reset(FImage->FRowTables[1], Markers());
}

void TInstrument::KeepColourMap()
{
    if (FView == EyeView::Density && FImage)
        AssignDensityColourMap(*FImage, 1);
}

// The form computed E2PR4's table at start-up; any other target, or coming
// back from one, computes the table again.
void TInstrument::NewWaveform()
{
    if (target != PartialResponseTarget::E2pr4 || FTableTarget != PartialResponseTarget::E2pr4)
        ComputePulseResponse(target);
    FTableTarget = target;
    jitter.Synthesize(target);
    noise.Apply(jitter.WaveformJittered());
    ClearCounts();
    NameTargetInTitle();
    if (FFollower)
        FFollower->WaveformChanged();
}

// Only a title that changes is set: runs of the default target leave the
// window's own caption as it is, and the loop's Runs allocate nothing for it.
void TInstrument::NameTargetInTitle()
{
    if (!FWindow || FTitleTarget == FTableTarget)
        return;
    FTitleTarget = FTableTarget;
    FWindow->SetCaption(WindowTitle(FTableTarget));
}

const float* TInstrument::Clean() const
{
    return jitter.WaveformJittered() ? jitter.Clean() : noise.Noiseless();
}

void TInstrument::StepFrame()
{
    TXImage3& image = *FImage;
    StepFrame([&image](int layer) { image.Canvas()->Draw(0, 0, image.FBitmaps[layer]); });
}
