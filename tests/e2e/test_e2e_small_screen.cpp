// A window too large for the screen: at scale 2 on a 1024 x 768 screen the
// window cannot fit, so it starts at the top-left corner of the screen's
// available area, with its title bar on the screen and not above it.
#include "tests/e2e/e2e_driver.h"

namespace {

TEST(E2eSmallScreen, AWindowTooLargeStartsAtTheTopLeftWithItsTitleBarOnTheScreen)
{
    e2e::Program app;
    app.SetEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    ASSERT_TRUE(app.Launch());
    // The window manager may still be placing the frame: wait for the corner.
    QRect client, frame;
    e2e::WaitUntil([&] {
        client = app.ClientRect();
        frame = app.FrameRect();
        return frame.topLeft() == QPoint(0, 0) && client.top() > frame.top();
    });
    ASSERT_EQ(client.size(), QSize(2 * e2e::kClientWidth, 2 * e2e::kClientHeight));
    ASSERT_GT(client.top(), frame.top()) << "no title bar above the client area";
    EXPECT_EQ(frame.topLeft(), QPoint(0, 0));

    EXPECT_TRUE(app.CloseCleanly());
}

}  // namespace
