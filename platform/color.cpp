/*
 * Maps the two system colours to fixed values and unpacks others from red, the low byte.
 */
#include "platform/color.h"

QColor ToQColor(TColor color)
{
    switch (color) {
    case clBtnFace:
        return QColor(0xF0, 0xF0, 0xF0);
    case clWindowText:
        return QColor(0, 0, 0);
    default:
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    }
}
