// button.h - TButton: a push button.
//
// An '&' in the caption marks the accelerator letter: it is shown
// underlined, and Alt + that letter clicks the button. Tab moves the
// keyboard focus between buttons in their TabOrder; Space, Enter and Return
// click the focused button.
#pragma once

#include "platform/control.h"

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);

    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;

    // Moves the keyboard focus to this button.
    void SetFocus();
    bool Focused() const;
};
