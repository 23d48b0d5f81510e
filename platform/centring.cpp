/*
 * Splits the spare space evenly; a 1200-wide window in 1000 pixels from 0 gives -100, raised to 0.
 */
#include "platform/centring.h"

#include <algorithm>

QPoint CentredTopLeft(const QRect& available, const QSize& window)
{
    const int left = available.left() + (available.width() - window.width()) / 2;
    const int top = available.top() + (available.height() - window.height()) / 2;
    return {std::max(available.left(), left), std::max(available.top(), top)};
}
