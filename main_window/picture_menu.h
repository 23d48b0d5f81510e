// picture_menu.h - TPictureMenu: the context menu of the eye diagram's
// picture (right button, Menu key, Shift+F10), so that the window's layout
// stays as it is. All its tools are opt-in: until one is chosen the
// program does exactly what it does without the menu.
//
//   Frame rate        as fast as possible (default), 240, 120, 60 or 30
//                     frames a second, each with the persistence it gives
//                     (31 frames); takes effect at the next frame
//   Noise             off (default) or 30, 20, 14, 10, 6 dB SNR, for the
//                     waveforms of the following "&Run"s
//   Eye opening       shows the window with the six eyes' height and width
//   Load palette...   the component's LoadPalette, then layers 0 and 1 take
//                     the new colours and the picture shows them at once
//   Save picture...   the picture as it is shown, as an indexed PNG (the
//                     layer is shown as it is saved)
//   Clear             layer 0 to 0, shown
//
// A frame rate or signal-to-noise ratio given on the command line that is
// not among the choices is added to them, checked.
#pragma once

#include "platform/popup_menu.h"

#include <optional>
#include <span>
#include <string>

class TForm1;
class TEyeOpeningForm;
class TXImage3;

class TPictureMenu : public TPopupMenu {
public:
    // Owned by the form and attached to its picture.
    explicit TPictureMenu(TForm1& form);

    // A new waveform has been synthesised: the eye-opening window follows.
    void WaveformChanged();
    // Null until "Eye opening" is first chosen.
    TEyeOpeningForm* EyeOpeningWindow() const { return FEyeOpening; }

private:
    // A group of radio items choosing one value or none ("off").
    struct ChoiceList {
        int group;
        const char* offCaption;
        std::span<const double> standard;
        std::optional<double> current;
        std::string (*caption)(double value);
        void (*choose)(std::optional<double> value);
    };

    TMenuItem* AddItem(TMenuItem* parent, const std::string& caption, TNotifyEvent onClick);
    void AddChoices(TMenuItem* parent, const ChoiceList& list);
    void ShowEyeOpening();
    void ShowLayer();
    void LoadPalette();
    void SavePicture();
    void Clear();

    TForm1& FForm;
    TEyeOpeningForm* FEyeOpening = nullptr;
    bool FHaveWaveform = false;
    bool FFrameDrawn = false;  // since start-up or the last Clear
};

// Writes layer 0 of image as the picture shows it (500 x 400, its palette)
// to fileName as an indexed PNG; false with a reason in error on failure.
bool SavePicture(const TXImage3& image, const std::string& fileName, std::string& error);

// Finds the picture menu a form owns; null when it has none.
TPictureMenu* PictureMenuOf(TForm1& form);
