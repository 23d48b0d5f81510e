// picture_menu.h - TPictureMenu: the context menu of the eye diagram's
// picture (right button, Menu key, Shift+F10), so that the window's layout
// stays as it is. All its tools are opt-in: until one is chosen the
// program does exactly what it does without the menu.
//
// Its items and what each does are listed in docs/design.md ("The picture's
// tools") and the man page; they set the instrument's tools (instrument.h),
// show the eye-opening window and the error-rate window, load a palette,
// save the picture, export the waveform and clear the picture.
//
// "Error rate..." opens the error-rate window (error_rate_window.h) for the
// channel chosen then: the three targets' curves on the ideal channel or the
// Lorentzian one at its density, with the jitter chosen, measured by the
// channel experiment on every processor but one (experiment_source.h) with
// the instrument's seed, over the SNRs from about 1e-1 to 1e-6
// (default_sweep.h). Chosen again on the same channel it shows the same
// window; on another (the Channel or Jitter menu changed since) it opens a
// new one, and the old one, with any measurement of it, goes.
//
// A frame rate or signal-to-noise ratio given on the command line that is
// not among the choices is added to them, checked.
//
// Save picture and Export waveform refuse a name that cannot be written (a
// named pipe, a device, a folder) before they ask whether to replace a file
// that is there; a name in a message box is quoted as desktop/quoted_name.h
// quotes it.
#pragma once

#include "files/output_file.h"
#include "instrument/instrument.h"
#include "platform/popup_menu.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

class ExperimentSource;
class TErrorRateForm;
class TEyeOpeningForm;
class TForm1;

class TPictureMenu : public TPopupMenu, public TWaveformFollower {
public:
    // Owned by the form and attached to its picture; its choices set the
    // instrument's tools, which outlive it.
    TPictureMenu(TForm1& form, TInstrument& instrument);
    // The error-rate window goes before the source it measures through.
    ~TPictureMenu() override;

    // A new waveform has been synthesised: the eye-opening window follows.
    void WaveformChanged() override;
    // Null until "Eye opening" is first chosen.
    TEyeOpeningForm* EyeOpeningWindow() const { return FEyeOpening; }
    // Null until "Error rate..." is first chosen.
    TErrorRateForm* ErrorRateWindow() const { return FErrorRate; }
    ExperimentSource* ErrorRateSource() const { return FErrorRateSource.get(); }

private:
    // A group of radio items choosing one value or none ("off").
    struct ChoiceList {
        int group;
        const char* offCaption;
        std::span<const double> standard;
        std::optional<double> current;
        std::string (*caption)(double value);
        std::function<void(std::optional<double> value)> choose;
        bool acceleratorFromRight = false;  // the digit taken from the caption's end
    };

    TMenuItem* AddItem(TMenuItem* parent, const std::string& caption, TNotifyEvent onClick);
    void AddChoices(TMenuItem* parent, const ChoiceList& list);
    // Radio items, one a caption, the checked one's index given; choose gets
    // the index chosen.
    void AddRadioItems(TMenuItem* parent, int group, std::span<const char* const> captions,
        int checked, std::function<void(int index)> choose);
    void AddPartialResponseItems();
    void ExportWaveform();
    void ShowEyeOpening();
    void ShowErrorRate();
    void ShowLayer();
    void LoadPalette();
    void SavePicture();
    std::optional<std::string> AskFileName(const char* title, const char* filter,
        const char* extension, const char* suggested, OutputKind kind);
    bool ConfirmReplacing(const char* title, const std::string& name);
    void Clear();

    TForm1& FForm;
    TInstrument& FTools;
    TEyeOpeningForm* FEyeOpening = nullptr;
    std::unique_ptr<ExperimentSource> FErrorRateSource;
    TErrorRateForm* FErrorRate = nullptr;  // owned by this menu
    bool FHaveWaveform = false;
    bool FFrameDrawn = false;  // since start-up or the last Clear
};
