// color.h - TColor, the component library's colour value: 0x00BBGGRR for an
// RGB colour, or a system colour that follows the desktop's palette.
#pragma once

#include <QColor>
#include <cstdint>

enum TColor : uint32_t {
    clBlack = 0x000000,
    clWhite = 0xFFFFFF,
    clBtnFace = 0x8000000F,     // background of dialogs and buttons
    clWindowText = 0x80000008,  // text in windows
};

QColor ToQColor(TColor color);
