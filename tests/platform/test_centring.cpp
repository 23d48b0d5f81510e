// Where a form of Position poDesktopCenter opens: centred in the screen's
// available area, and, when it is too large for the area in a direction, at
// the area's edge in that direction, so that its title bar and buttons are
// never off the screen.
#include "platform/centring.h"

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

TEST(Centring, CentresInTheAvailableAreaAndKeepsTheTopLeftOnIt)
{
    for (const Case& c : kCases)
        EXPECT_EQ(CentredTopLeft(c.available, c.window), c.expected) << c.what;
}

}  // namespace
