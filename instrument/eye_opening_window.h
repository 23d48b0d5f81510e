// eye_opening_window.h - TEyeOpeningForm: a small window listing the height
// and width of the eyes of the current waveform (see eye_opening.h).
//
// Below the eyes it names their units: heights in signal levels, widths in
// bit periods. Closing it (also with Escape) hides it; Refresh measures the
// current waveform again and is called for every new one while the window
// is shown.
#pragma once

#include "platform/form.h"
#include "platform/label.h"

class TInstrument;

class TEyeOpeningForm : public TForm {
public:
    // Measures the instrument's current waveform: the eyes of its target,
    // the levels read from the waveform without jitter or noise.
    TEyeOpeningForm(TComponent* owner, const TInstrument& instrument);

    TLabel* Label1 = nullptr;

    // haveWaveform: false before the first "&Run", when there is nothing to
    // measure.
    void Refresh(bool haveWaveform);

private:
    const TInstrument& FInstrument;
};
