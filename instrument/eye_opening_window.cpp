// eye_opening_window.cpp - the eye-opening window's layout and text.
#include "instrument/eye_opening_window.h"

#include "instrument/instrument.h"
#include "signal_models/eye_opening.h"

#include <QKeySequence>
#include <QShortcut>

#include <cstdio>

namespace {
// Builds a small fixed-size window with one label and fills it with text about the instrument's
// current waveform. The constructor applies the layout once; Refresh then makes the whole text
// anew: a line of settings, a line for each measured eye, the equaliser if there is one, and the
// units. The settings are read through the instrument's Waveform accessors, so they describe the
// waveform being measured, not choices made since for later Runs.
const TControlLayout<TEyeOpeningForm> kEyeOpeningControls[] = {
    {.Make = Field<&TEyeOpeningForm::Label1>,
        .Name = "Label1",
        .Left = 12,
        .Top = 10,
        .Width = 446,
        .Height = 190},
};

// A fixed-pitch face keeps the numbers of the six lines in columns.
const TFormLayout<TEyeOpeningForm> kEyeOpeningLayout = {
    .Name = "EyeOpeningForm",
    .Left = 0,
    .Top = 0,
    .Caption = "Eye opening",
    .ClientWidth = 470,
    .ClientHeight = 210,
    .BorderStyle = bsSingle,
    .BorderIcons = biSystemMenu,  // a fixed size: nothing to maximise
    .Position = poDesigned,
    .Color = clBtnFace,
    .Font = {"Courier New", -12, clWindowText, DEFAULT_CHARSET, 0},
    .PixelsPerInch = 96,
    .TextHeight = 14,
    .OldCreateOrder = false,
    .Controls = kEyeOpeningControls,
};

const char* const kUnits = "\n\nheights in signal levels,\nwidths in bit periods";

std::string NoiseLine(const TInstrument& instrument)
{
    const std::optional<double> snr = instrument.WaveformSnrDb();
    // This tests whether a ratio is present, not its value: 0 dB still prints "noise at 0 dB SNR".
    if (!snr)
        return "no noise";
    char line[48];
    std::snprintf(line, sizeof line, "noise at %g dB SNR", *snr);
    return line;
}
// The target, the channel and the jitter, before the noise, when they are
// not the defaults.
std::string ToolsLine(const TInstrument& tools)
{
    std::string line;
    const auto add
        = [&line](const std::string& part) { line += (line.empty() ? "" : ", ") + part; };
    if (tools.WaveformTarget() != PartialResponseTarget::E2pr4)
        add(std::string(Target(tools.WaveformTarget()).caption));
    if (tools.WaveformChannel())
        add(DensityCaption(tools.WaveformChannel()->density));
    if (tools.WaveformJitterPercent() > 0) {
        char jitter[48];
        std::snprintf(jitter, sizeof jitter, "jitter %g %%", tools.WaveformJitterPercent());
        add(jitter);
    }
    // The trailing separator lets NoiseLine's text follow directly: PR4 with 5 % jitter and no
    // noise reads "PR4, jitter 5 %, no noise", while the defaults give an empty string and leave
    // just "no noise".
    return line.empty() ? line : line + ", ";
}
}  // namespace

TEyeOpeningForm::TEyeOpeningForm(TComponent* owner, const TInstrument& instrument)
    : TForm(owner), FInstrument(instrument)
{
    LoadLayout(*this, kEyeOpeningLayout);
    // A small window that only shows: Escape puts it away, as it does a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), Widget());
    // The shortcut is a child of the form's widget and also the connection's context, so the
    // lambda holding this is disconnected when the shortcut is destroyed.
    QObject::connect(escape, &QShortcut::activated, escape, [this] { Close(); });
}

void TEyeOpeningForm::Refresh(bool haveWaveform)
{
    if (!haveWaveform) {
        Label1->SetCaption("No waveform yet: press Run.");
        return;
    }
    std::string text = ToolsLine(FInstrument) + NoiseLine(FInstrument);
    // The top level must belong to the target the waveform was made for, since the target for the
    // next Run may already differ.
    const int topLevel = Target(FInstrument.WaveformTarget()).topLevel;
    int k = 1;
    for (const EyeOpening& eye : MeasureEyes(FInstrument.Signal(), FInstrument.Clean(), topLevel))
        text.append(1, '\n').append(DescribeEye(k++, eye));
    if (const EqualiserDesign* equaliser = FInstrument.WaveformEqualiser())
        text.append(1, '\n').append(DescribeEqualiser(*equaliser));
    Label1->SetCaption(text.append(kUnits));
}
