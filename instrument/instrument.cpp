// instrument.cpp - the tools in a Run and a frame.
#include "instrument/instrument.h"

#include "main_window/simulation/channel_model.h"
#include "platform/form.h"
#include "ximage3/ximage3.h"

#include <cassert>
#include <cstdio>

// Makes waveforms on either the ideal or the Lorentzian channel and keeps the picture, title and
// follower in step with them. Settings for coming Runs are held apart from the record of the
// current waveform: NewWaveform copies one into the other, and the accessors choose their source
// by that record. Attach supplies the picture that frames need; without it a Run still works,
// skipping the counts, the title and the follower.
std::string DensityCaption(double density)
{
    char text[48];
    std::snprintf(text, sizeof text, "%g", density);
    std::string caption = text;
    // %g drops a zero fraction, so 2 becomes "2" and gains ".0", while 2.5 stays as it is. An
    // exponent form such as "1e+06" is left alone too.
    if (caption.find_first_of(".e") == std::string::npos)
        caption += ".0";
    return "Lorentzian, PW50/T = " + caption;
}

std::string WindowTitle(
    PartialResponseTarget target, const std::optional<LorentzianSettings>& channel)
{
    std::string title = "Eye Diagram for " + std::string(Target(target).caption);
    if (channel) {
        std::string lorentzian = DensityCaption(channel->density);
        // Removes the caption's own comma, so that the title has one just before "Lorentzian".
        lorentzian.erase(lorentzian.find(','), 1);
        title += ", " + lorentzian;
    }
    return title;
}

void TInstrument::SetChannel(const std::optional<LorentzianSettings>& channel)
{
    FChannel = channel;
    // The object is kept once made, even when the channel goes back to ideal, because the current
    // waveform may still be read from it.
    if (channel && !FLorentzian)
        FLorentzian = std::make_unique<LorentzianWaveform>();
}

void TInstrument::SynthesizeOnTheChannel()
{
    FLorentzian->Synthesize(
        target, *FChannel, jitter.percent, jitter.generator, noise.snrDb, noise.generator);
}

void TInstrument::Seed(uint32_t key)
{
    FSeedKey = key;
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
    // A density view chosen before there was a picture could not start its counts, so they start
    // here.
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
    // From here on the accessors answer for this waveform, and a later SetChannel leaves them
    // unchanged until the next Run.
    FWaveformChannel = FChannel;
    if (FChannel) {
        SynthesizeOnTheChannel();
        FWaveformJitterPercent = jitter.percent;
        FWaveformSnrDb = noise.snrDb;
    } else {
        jitter.Synthesize(target);
        noise.Apply(jitter.WaveformJittered());
        // On this path the jitter and noise objects report what they applied, whereas the
        // Lorentzian path records the settings it passed in.
        FWaveformJitterPercent = jitter.WaveformPercent();
        FWaveformSnrDb = noise.WaveformSnrDb();
    }
    // The counts are reset after FTableTarget changes, since their markers follow it. The follower
    // comes last, when the whole record of the waveform is up to date.
    ClearCounts();
    NameTargetInTitle();
    if (FFollower)
        FFollower->WaveformChanged();
}

// Only a title that changes is set: runs of the default target leave the
// window's own caption as it is, and the loop's Runs allocate nothing for it.
void TInstrument::NameTargetInTitle()
{
    const auto sameChannel = [](const std::optional<LorentzianSettings>& a,
                                 const std::optional<LorentzianSettings>& b) {
        // Once both agree on having a value, an empty a means both are empty; otherwise both can
        // be dereferenced.
        return a.has_value() == b.has_value() && (!a || a->density == b->density);
    };
    if (!FWindow || (FTitleTarget == FTableTarget && sameChannel(FTitleChannel, FWaveformChannel)))
        return;
    FTitleTarget = FTableTarget;
    FTitleChannel = FWaveformChannel;
    FWindow->SetCaption(WindowTitle(FTableTarget, FWaveformChannel));
}

const EqualiserDesign* TInstrument::WaveformEqualiser() const
{
    // The design belongs to FLorentzian, so the pointer refers to the instrument's own object and
    // callers don't free it.
    return FWaveformChannel ? &FLorentzian->Design() : nullptr;
}

double TInstrument::WaveformJitterPercent() const
{
    return FWaveformJitterPercent;
}

std::optional<double> TInstrument::WaveformSnrDb() const
{
    return FWaveformSnrDb;
}

const float* TInstrument::Clean() const
{
    if (FWaveformChannel)
        return FLorentzian->Clean();
    // Without jitter the noise object holds the noiseless waveform; with jitter that one would
    // include the shifts, so the jitter's own clean copy is used.
    return jitter.WaveformJittered() ? jitter.Clean() : noise.Noiseless();
}

const float* TInstrument::Signal() const
{
    return FWaveformChannel ? FLorentzian->Unlimited() : noise.Unlimited();
}

void TInstrument::StepFrame()
{
    // Attach must have come first, as the picture is dereferenced unchecked.
    TXImage3& image = *FImage;
    StepFrame([&image](int layer) { image.Canvas()->Draw(0, 0, image.FBitmaps[layer]); });
}
