// main_form.h - TForm1, the program's one window, and its instance Form1.
//
// The window carries the picture xmg (a TXImage3 at client (50, 20),
// 500 x 400) and the buttons "&Run" and "&Stop" below it. Its stored layout
// lives in main_form.cpp as data; FormCreate turns it into the runtime
// layout, sets up the eye diagram's palette and layers and computes the
// channel's pulse response. The Run/Stop handlers are in run_stop.cpp.
#pragma once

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
};

extern TForm1* Form1;

// 0 while the animation may go on; set by "&Stop" and by closing the window.
extern uint8_t StopFlag;
