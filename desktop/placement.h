// placement.h - where a window of the program goes beside its main window.
// (A form centred on the screen is the component layer's own:
// platform/centring.h.)
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner of a window of the given size (its frame included)
// beside the main window's frame: to its right, level with its top, when
// the available area has room there; else to its left; else against the
// area's right edge. Never above or left of the area.
QPoint BesideTopLeft(const QRect& available, const QRect& main, const QSize& window);
