// The picture's context menu as a user works it: a real right click on the
// picture opens it, a key chooses "Save picture...", the file dialog is
// answered from the keyboard, and the file holds exactly the picture that
// the window shows, palette and all.
#include "tests/e2e/e2e_driver.h"
#include "tests/e2e/e2e_image.h"
#include "tests/e2e/e2e_layout.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

using e2e::milliseconds;

QImage Picture(const QImage& client)
{
    return client.copy(e2e::kPicture);
}

// Visible windows titled exactly TITLE.
QStringList WindowsTitled(const QString& title)
{
    return e2e::RunTool(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^%1$").arg(title)})
        .out.split('\n', Qt::SkipEmptyParts);
}

testing::AssertionResult Xdotool(const QStringList& arguments)
{
    const e2e::ToolResult result = e2e::RunTool(QStringLiteral("xdotool"), arguments);
    if (result.Ok())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
        << "xdotool " << qPrintable(arguments.join(' ')) << ": " << qPrintable(result.Describe());
}

// Waits until two screenshots of the picture, one poll apart, agree, and
// returns the second (null if the picture kept changing).
QImage StillPicture(const e2e::Program& app)
{
    QImage previous, current;
    e2e::WaitUntil(
        [&] {
            previous = current;
            current = Picture(app.GrabClient());
            return !previous.isNull() && e2e::CompareImages(previous, current).count == 0;
        },
        e2e::kDeadline, milliseconds(300));
    return previous.isNull() || e2e::CompareImages(previous, current).count != 0 ? QImage()
                                                                                 : current;
}

// A right click at the client point at; the menu has opened when the
// picture under the pointer no longer looks as it did (before).
testing::AssertionResult OpenMenuAt(e2e::Program& app, QPoint at, const QImage& before)
{
    if (testing::AssertionResult clicked = app.ClickAt(at, 3); !clicked)
        return clicked;
    const QRect underMenu(at - e2e::kPicture.topLeft() + QPoint(2, 2), QSize(60, 40));
    const bool shown = e2e::WaitUntil(
        [&] {
            const QImage now = Picture(app.GrabClient());
            return !now.isNull()
                && e2e::CompareImages(now.copy(underMenu), before.copy(underMenu)).count > 0;
        },
        e2e::kDeadline);
    return shown ? testing::AssertionSuccess()
                 : testing::AssertionFailure() << "no menu appeared at the pointer";
}

TEST(E2ePictureMenu, SavePictureFromTheContextMenuWritesThePictureAsShown)
{
    e2e::Program app;
    ASSERT_TRUE(app.Launch());
    ASSERT_TRUE(app.PressKeys({QStringLiteral("alt+r")}));
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            return e2e::CountPixelsWhere(
                       Picture(app.GrabClient()), QRect(1, 1, 498, 398), e2e::IsTraceColour)
                > 0;
        },
        e2e::kDeadline));
    ASSERT_TRUE(app.PressKeys({QStringLiteral("alt+s")}));
    const QImage stopped = StillPicture(app);
    ASSERT_FALSE(stopped.isNull());

    // The menu opens at the pointer, over the picture.
    const QPoint at = e2e::PictureToClient(150, 300);
    ASSERT_TRUE(OpenMenuAt(app, at, stopped));

    ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("s")}));
    QStringList dialog;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return !(dialog = WindowsTitled(QStringLiteral("Save Picture"))).isEmpty(); },
        e2e::kDeadline))
        << "no dialog titled \"Save Picture\"";

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("eye.png"));
    ASSERT_TRUE(
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog.first()}));
    ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), path}));
    ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(e2e::WaitUntil([&] { return QFile::exists(path); }, e2e::kDeadline))
        << "no file saved";
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return WindowsTitled(QStringLiteral("Save Picture")).isEmpty(); }, e2e::kDeadline));

    const QImage saved(path, "png");
    ASSERT_EQ(saved.format(), QImage::Format_Indexed8);
    ASSERT_EQ(saved.size(), QSize(500, 400));
    ASSERT_EQ(saved.colorCount(), 256);
    EXPECT_EQ(saved.color(127) & 0xFFFFFF, 0x00F8F8u) << "the eye diagram's palette";
    EXPECT_EQ(saved.color(10) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(saved.color(2) & 0xFFFFFF, 0x008000u);
    EXPECT_EQ(saved.pixelIndex(0, 0), 10) << "the frame";
    EXPECT_EQ(saved.pixelIndex(125, 399 - 300), 2) << "a marker";
    int traces = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x)
            traces += saved.pixelIndex(x, y) > 96 && saved.pixelIndex(x, y) < 128;
    EXPECT_GT(traces, 1000);

    const QImage shown = StillPicture(app);
    const e2e::ImageDiff diff
        = e2e::CompareImages(saved.convertToFormat(QImage::Format_RGB32), shown);
    EXPECT_EQ(diff.count, 0) << "the window shows another picture than the file holds";
    if (diff.count != 0) {
        e2e::SavePng(shown, e2e::ArtifactPath(QStringLiteral("picture-menu-shown.png")));
        QFile::copy(path, e2e::ArtifactPath(QStringLiteral("picture-menu-saved.png")));
    }

    EXPECT_TRUE(app.CloseCleanly());
}

// The eye-opening window from the menu, put away with Escape as a dialog is;
// the main window stays.
TEST(E2ePictureMenu, EscapeClosesTheEyeOpeningWindow)
{
    e2e::Program app;
    ASSERT_TRUE(app.Launch());
    // The menu shows as a change from the picture as first painted, black.
    QImage before;
    ASSERT_TRUE(e2e::WaitUntil([&] {
        before = Picture(app.GrabClient());
        return !before.isNull()
            && e2e::CountPixels(before, before.rect(), e2e::kBlack)
            == e2e::kPicture.width() * e2e::kPicture.height();
    })) << "the picture never showed black";
    // Not where another test left the pointer: a move to where it is never
    // completes.
    const QPoint at = e2e::PictureToClient(260, 180);
    ASSERT_TRUE(OpenMenuAt(app, at, before));
    ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("e")}));
    QStringList eyes;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return !(eyes = WindowsTitled(QStringLiteral("Eye opening"))).isEmpty(); },
        e2e::kDeadline))
        << "no window titled \"Eye opening\"";
    ASSERT_TRUE(
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), eyes.first()}));
    ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return WindowsTitled(QStringLiteral("Eye opening")).isEmpty(); }, e2e::kDeadline))
        << "Escape did not close the eye-opening window";
    EXPECT_TRUE(app.IsRunning());
    EXPECT_TRUE(app.CloseCleanly());
}

}  // namespace
