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

class EyeTools;
class WaveformNoise;

class TEyeOpeningForm : public TForm {
public:
    // Measures the waveform as noise left it; with tools, the eyes of the
    // waveform's target, its levels read from the waveform without jitter.
    TEyeOpeningForm(TComponent* owner, const WaveformNoise& noise, const EyeTools* tools = nullptr);

    TLabel* Label1 = nullptr;

    // haveWaveform: false before the first "&Run", when there is nothing to
    // measure.
    void Refresh(bool haveWaveform);

private:
    const WaveformNoise& FNoise;
    const EyeTools* FTools;
};
