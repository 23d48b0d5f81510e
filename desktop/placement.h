// placement.h - where a window goes on the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner that centres a window of the given size (its frame
// included, as far as it is known) in the screen's available area. A window
// too large for the area in one direction starts at the area's edge in that
// direction, so that its title bar and its buttons stay on the screen.
QPoint CentredTopLeft(const QRect& available, const QSize& window);

// The top-left corner of a window of the given size (its frame included)
// beside the main window's frame: to its right, level with its top, when
// the available area has room there; else to its left; else against the
// area's right edge. Never above or left of the area.
QPoint BesideTopLeft(const QRect& available, const QRect& main, const QSize& window);
