// The window as it first appears, before anything is animated: its title,
// its fixed size as the window manager sees it, the black picture, the two
// buttons below it, and nothing else on the plain background.
#include "tests/e2e/e2e_driver.h"
#include "tests/e2e/e2e_image.h"
#include "tests/e2e/e2e_layout.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

using e2e::milliseconds;

// "LABEL: W by H" from an xprop size-hints report, or an empty size.
QSize SizeHint(const QString& hints, const QString& label)
{
    const QRegularExpression field(QStringLiteral("%1:\\s*(\\d+) by (\\d+)").arg(label));
    const QRegularExpressionMatch match = field.match(hints);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

int CountOtherThan(const QImage& image, const QRect& rect, QRgb colour)
{
    return rect.width() * rect.height() - e2e::CountPixels(image, rect, colour);
}

class E2eWindow : public e2e::ProgramTest {
protected:
    void SetUp() override { ASSERT_TRUE(FApp.Launch()); }
};

TEST_F(E2eWindow, HasAFixedSizeThatTheWindowManagerWillNotChange)
{
    const QSize fixed(e2e::kClientWidth, e2e::kClientHeight);
    QString hints;
    e2e::WaitUntil([&] {
        hints = FApp.Property(QStringLiteral("WM_NORMAL_HINTS"));
        return SizeHint(hints, QStringLiteral("minimum size")) == fixed
            && SizeHint(hints, QStringLiteral("maximum size")) == fixed;
    });
    EXPECT_EQ(SizeHint(hints, QStringLiteral("minimum size")), fixed) << qPrintable(hints);
    EXPECT_EQ(SizeHint(hints, QStringLiteral("maximum size")), fixed) << qPrintable(hints);

    // The window manager publishes what it lets the user do with the window.
    QString actions;
    ASSERT_TRUE(e2e::WaitUntil([&] {
        actions = FApp.Property(QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        return actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"));
    })) << qPrintable(actions);
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"))) << qPrintable(actions);
    for (const char* forbidden :
        {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(actions.contains(QLatin1String(forbidden))) << qPrintable(actions);

    // Ask anyway, as a pager or a keyboard shortcut would; nothing may change.
    const QString id = FApp.WindowHex();
    ASSERT_TRUE(e2e::RunTool(QStringLiteral("wmctrl"),
        {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-b"),
            QStringLiteral("add,maximized_vert,maximized_horz")})
                    .Ok());
    ASSERT_TRUE(e2e::RunTool(QStringLiteral("wmctrl"),
        {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-e"),
            QStringLiteral("0,-1,-1,800,600")})
                    .Ok());
    // Only once the window manager has handled both does an unchanged size
    // say anything.
    ASSERT_TRUE(FApp.SyncWithWindowManager());
    QSize size = fixed;
    EXPECT_FALSE(e2e::WaitUntil(
        [&] {
            size = FApp.ClientRect().size();
            return size != fixed;
        },
        milliseconds(1500), milliseconds(100)))
        << "the client area became " << size.width() << " x " << size.height();
}

// The window manager's full-screen request (a key binding, a pager) would
// leave a fixed-size window in a corner of a black screen without its title
// bar: the window goes back to normal, frame and title bar and all.
TEST_F(E2eWindow, AFullScreenRequestIsUndone)
{
    const QRect frameBefore = FApp.FrameRect();
    ASSERT_GT(frameBefore.height(), e2e::kClientHeight) << "a title bar to begin with";
    ASSERT_TRUE(e2e::RunTool(QStringLiteral("wmctrl"),
        {QStringLiteral("-i"), QStringLiteral("-r"), FApp.WindowHex(), QStringLiteral("-b"),
            QStringLiteral("add,fullscreen")})
                    .Ok());
    // Before the window manager has handled the request the window looks
    // just as it does once the program has undone it.
    ASSERT_TRUE(FApp.SyncWithWindowManager());
    QString state;
    QRect frame;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            state = FApp.Property(QStringLiteral("_NET_WM_STATE"));
            frame = FApp.FrameRect();
            return !state.isEmpty() && !state.contains(QStringLiteral("FULLSCREEN"))
                && frame.size() == frameBefore.size();
        },
        e2e::kDeadline, milliseconds(100)))
        << qPrintable(state) << " frame " << frame.width() << " x " << frame.height();
    // And it stays so.
    EXPECT_FALSE(e2e::WaitUntil(
        [&] {
            return FApp.Property(QStringLiteral("_NET_WM_STATE"))
                .contains(QStringLiteral("FULLSCREEN"));
        },
        milliseconds(1000), milliseconds(100)));
    EXPECT_EQ(FApp.ClientRect().size(), QSize(e2e::kClientWidth, e2e::kClientHeight));
    EXPECT_EQ(FApp.FrameRect().size(), frameBefore.size());
}

TEST_F(E2eWindow, ShowsABlackPictureAndTwoButtonsOnAPlainBackground)
{
    // The first frames after mapping may still be the bare window; wait for
    // the picture to be painted.
    const int pictureArea = e2e::kPicture.width() * e2e::kPicture.height();
    QImage shot;
    e2e::WaitUntil(
        [&] {
            shot = FApp.GrabClient();
            return !shot.isNull()
                && e2e::CountPixels(shot, e2e::kPicture, e2e::kBlack) == pictureArea;
        },
        e2e::kDeadline, milliseconds(200));
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(e2e::SavePng(shot, e2e::ArtifactPath(QStringLiteral("window_at_startup.png"))));
    ASSERT_EQ(shot.size(), QSize(e2e::kClientWidth, e2e::kClientHeight));
    EXPECT_EQ(e2e::CountPixels(shot, e2e::kPicture, e2e::kBlack), pictureArea)
        << "black picture pixels";

    const QRgb background = shot.pixel(0, 0) & 0xffffff;
    ASSERT_NE(background, e2e::kBlack);

    // Blank out the picture and the buttons: all that is left, the axis strip
    // to the left included, must be background.
    QImage rest = shot.copy();
    {
        QPainter painter(&rest);
        for (const QRect& r : {e2e::kPicture, e2e::kRunButton, e2e::kStopButton})
            painter.fillRect(r, QColor(background));
    }
    const QRect all = rest.rect();
    const int stray = CountOtherThan(rest, all, background);
    EXPECT_EQ(stray, 0)
        << "pixels of another colour than the background outside the picture and buttons";

    // Each button fills its rectangle: something of it shows along every one
    // of its edges, and it is more than a thin outline.
    for (const QRect& button : {e2e::kRunButton, e2e::kStopButton}) {
        SCOPED_TRACE(
            testing::Message() << "button at (" << button.x() << ", " << button.y() << ")");
        EXPECT_GT(
            CountOtherThan(shot, button, background), button.width() * 2 + button.height() * 2);
        for (const QRect& edge : {QRect(button.left() + 3, button.top(), button.width() - 6, 1),
                 QRect(button.left() + 3, button.bottom(), button.width() - 6, 1),
                 QRect(button.left(), button.top() + 3, 1, button.height() - 6),
                 QRect(button.right(), button.top() + 3, 1, button.height() - 6)})
            EXPECT_GT(CountOtherThan(shot, edge, background), 0)
                << "edge at (" << edge.x() << ", " << edge.y() << ") " << edge.width() << " x "
                << edge.height();
    }
}

}  // namespace
