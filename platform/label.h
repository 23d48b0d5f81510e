// label.h - TLabel: text shown in a window, which the user cannot change.
//
// The caption is shown as plain text, a '\n' starting a new line; the
// label takes the size its text needs (AutoSize) in the font of its window.
#pragma once

#include "platform/control.h"

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
};
