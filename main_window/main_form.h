// main_form.h - TForm1, the program's one window, and its instance Form1.
//
// The window carries the picture xmg (a TXImage3 at client (50, 20),
// 500 x 400) and the buttons "&Run" and "&Stop" below it. Its stored layout
// lives in main_form.cpp as data; FormCreate turns it into the runtime
// layout, sets up the eye diagram's palette and layers and computes the
// channel's pulse response. The Run/Stop handlers are in run_stop.cpp.
// What the program adds to "&Run" from outside reaches the form only through
// the run extension it is given.
#pragma once

#include "main_window/run_extension.h"
#include "platform/button.h"
#include "platform/form.h"
#include "ximage3/ximage3.h"

#include <cstdint>

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);

    TXImage3* xmg = nullptr;
    TButton* Button1 = nullptr;  // "&Run"
    TButton* Button2 = nullptr;  // "&Stop"

    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // What "&Run" calls besides its own steps (run_extension.h); null, the
    // default, for none. The extension outlives the form's use of it.
    void SetRunExtension(TRunExtension* extension) { FRunExtension = extension; }
    // The eye diagram's frame step as the loop takes it: draw, show, fade.
    void ShowEyeFrame();

private:
    void NewWaveform();

    TRunExtension* FRunExtension = nullptr;
};

extern TForm1* Form1;

// 0 while the animation may go on; set by "&Stop" and by closing the window.
extern uint8_t StopFlag;
