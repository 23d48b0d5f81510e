// Where a window opens: centred in the screen's available area, and, when it
// is too large for the area in a direction, at the area's edge in that
// direction, so that its title bar and buttons are never off the screen.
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

struct Case {
    const char* what;
    QRect available;
    QSize window;
    QPoint expected;
};

const Case kCases[] = {
    {"fits: centred", {0, 0, 1024, 768}, {620, 490}, {202, 139}},
    {"fits below a top panel: centred in what is left", {0, 32, 1024, 736}, {620, 490}, {202, 155}},
    {"too tall: at the top, centred across", {0, 32, 1280, 700}, {1240, 960}, {20, 32}},
    {"too wide: at the left, centred down", {100, 0, 1000, 1200}, {1240, 960}, {100, 120}},
    {"too large: at the top-left corner", {0, 24, 1024, 744}, {1240, 960}, {0, 24}},
    {"on a second screen to the left of the first", {-1920, 0, 1920, 1080}, {620, 490},
        {-1270, 295}},
};

TEST(Placement, CentresInTheAvailableAreaAndKeepsTheTopLeftOnIt)
{
    for (const Case& c : kCases)
        EXPECT_EQ(CentredTopLeft(c.available, c.window), c.expected) << c.what;
}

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
