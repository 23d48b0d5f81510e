// Where a window of the program opens beside the main window: right of it,
// else left of it, else against the area's edge, never above or left of the
// area.
#include "desktop/placement.h"

#include <gtest/gtest.h>

#include <ostream>

// Found by argument-dependent lookup for QPoint, which lives in the global
// namespace.
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

// The eye-opening window beside the main window: right of it, level with its
// top, 16 pixels between their frames; left of it when the right has no
// room; against the area's right edge when neither side has.
TEST(Placement, BesideTheMainWindowRightThenLeftThenAgainstTheEdge)
{
    struct Beside {
        const char* what;
        QRect available, main;
        QSize window;
        QPoint expected;
    };
    const Beside cases[] = {
        {"room on the right", {0, 0, 1920, 1080}, {200, 100, 630, 500}, {280, 170}, {846, 100}},
        {"just room on the right", {0, 0, 1126, 1080}, {200, 100, 630, 500}, {280, 170},
            {846, 100}},
        {"one pixel short on the right: left", {0, 0, 1125, 1080}, {400, 100, 630, 500}, {280, 170},
            {104, 100}},
        {"no room on either side: the right edge", {0, 0, 1024, 768}, {150, 60, 630, 500},
            {280, 170}, {744, 60}},
        {"a second screen to the left", {-1920, 0, 1920, 1080}, {-700, 50, 630, 500}, {280, 170},
            {-996, 50}},
        {"a main window above the area: the area's top", {0, 30, 1024, 738}, {0, 0, 630, 500},
            {280, 170}, {646, 30}},
        {"wider than the area: its left edge", {0, 0, 300, 400}, {0, 0, 200, 100}, {400, 100},
            {0, 0}},
    };
    for (const Beside& c : cases)
        EXPECT_EQ(BesideTopLeft(c.available, c.main, c.window), c.expected) << c.what;
}

}  // namespace
