/*
 * Computes the position from frame edges alone, trying each side in turn.
 */
#include "desktop/placement.h"

#include <algorithm>

QPoint BesideTopLeft(const QRect& available, const QRect& main, const QSize& window)
{
    constexpr int kGap = 16;  // room for the window frames
    const int areaRight = available.left() + available.width();
    int left = main.left() + main.width() + kGap;
    if (left + window.width() > areaRight) {
        left = main.left() - window.width() - kGap;
        // Area 0 to 1000, main at 100 and 600 wide, window 300: 716 overflows, -216 is outside, so
        // 700.
        if (left < available.left())
            left = std::max(available.left(), areaRight - window.width());
    }
    return {left, std::max(available.top(), main.top())};
}
