// Start-up as a user meets it: a window appears, and closing it from the
// window manager ends the program cleanly.
#include "tests/e2e/e2e_driver.h"

#include <QRect>
#include <QSize>

namespace {

TEST(E2eStartup, ShowsItsWindowAndExitsWithZeroWhenTheWindowManagerClosesIt)
{
    e2e::Program app;
    ASSERT_TRUE(app.Launch());

    const QRect screen(0, 0, 1024, 768);
    QRect client;
    e2e::WaitUntil([&] {
        client = app.ClientRect();
        return client.size() == QSize(e2e::kClientWidth, e2e::kClientHeight)
            && screen.contains(client);
    });
    EXPECT_EQ(client.size(), QSize(e2e::kClientWidth, e2e::kClientHeight));
    EXPECT_TRUE(screen.contains(client)) << "client area at (" << client.x() << ", " << client.y()
                                         << ") is not wholly on the screen";

    EXPECT_TRUE(app.CloseCleanly());
}

}  // namespace
