// centring.h - where a form of Position poDesktopCenter opens on the
// screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner that centres a window of the given size (its frame
// included, as far as it is known) in the screen's available area. A window
// too large for the area in one direction starts at the area's edge in that
// direction, so that its title bar and its buttons stay on the screen.
QPoint CentredTopLeft(const QRect& available, const QSize& window);
