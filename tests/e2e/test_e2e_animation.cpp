// The animation as a user drives it from the keyboard: Alt+R starts the eye
// diagram, Alt+S freezes it, Alt+R starts it again, and closing the window
// while it runs ends the program at once. Tab, Space and clicks work the
// buttons too.
//
// With EYEDIAGRAM_UPDATE_SCREENSHOT=1 in the environment the running eye
// diagram is also saved as the screenshot of the documentation.
#include "tests/e2e/e2e_driver.h"
#include "tests/e2e/e2e_image.h"
#include "tests/e2e/e2e_layout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

using e2e::milliseconds;

constexpr milliseconds kStillInterval(300);
// Fade steps the persistence shows once it has built up.
constexpr int kBuiltUpLevels = 8;

// Client rows a trace may reach: values within +-3.5 are picture rows 60 to
// 339; a few rows more on either side allow for rounding.
constexpr int kTraceTop = e2e::PictureToClient(0, 339).y() - 3;
constexpr int kTraceBottom = e2e::PictureToClient(0, 60).y() + 3;

const QRect kInside = e2e::kPicture.adjusted(1, 1, -1, -1);  // within the frame

// The axis strip left of the picture: line at x 40, ticks from x 32 or 36,
// labels from x 8.
constexpr int kAxisX = 40;
constexpr int kAxisTop = 80;
constexpr int kAxisBottom = 359;

QImage Picture(const QImage& client)
{
    return client.copy(e2e::kPicture);
}

int TracePixels(const QImage& image, const QRect& rect)
{
    return e2e::CountPixelsWhere(image, rect, e2e::IsTraceColour);
}

// Number of different trace intensities inside the picture.
int TraceLevels(const QImage& image)
{
    int levels = 0;
    for (int i = 1; i <= 31; ++i)
        levels += e2e::CountPixels(image, kInside, qRgb(0, 8 * i, 8 * i)) > 0;
    return levels;
}

class E2eAnimation : public e2e::ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FApp.Launch());
        ASSERT_TRUE(e2e::WaitUntil(
            [&] { return IsBlackPicture(FApp.GrabClient()); }, e2e::kDeadline, milliseconds(200)))
            << "the picture never showed black before the animation";
    }

    static bool IsBlackPicture(const QImage& shot)
    {
        return !shot.isNull()
            && e2e::CountPixels(shot, e2e::kPicture, e2e::kBlack)
            == e2e::kPicture.width() * e2e::kPicture.height();
    }

    // Two screenshots of the picture taken one after the other differ.
    bool PictureChanges()
    {
        const QImage first = Picture(FApp.GrabClient());
        const QImage second = Picture(FApp.GrabClient());
        return !first.isNull() && e2e::CompareImages(first, second).count > 0;
    }

    testing::AssertionResult Animates()
    {
        if (e2e::WaitUntil([&] { return PictureChanges(); }, e2e::kDeadline, milliseconds(20)))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
            << "the picture did not change within " << e2e::kDeadline.count() << " ms";
    }

    // Two screenshots kStillInterval apart are the same; waits for that to
    // happen, since the program may finish the frame it is drawing.
    testing::AssertionResult HoldsStill()
    {
        int changed = 0;
        const bool still = e2e::WaitUntil(
            [&] {
                const QImage first = Picture(FApp.GrabClient());
                QThread::msleep(static_cast<unsigned long>(kStillInterval.count()));
                changed = e2e::CompareImages(first, Picture(FApp.GrabClient())).count;
                return changed == 0;
            },
            e2e::kDeadline, milliseconds(0));
        if (still)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the picture kept changing (" << changed
                                           << " pixels in " << kStillInterval.count() << " ms)";
    }

    // A screenshot once it shows what CONDITION asks for, or the last one
    // taken when it never did.
    QImage ShotWhere(const std::function<bool(const QImage&)>& condition)
    {
        QImage shot;
        e2e::WaitUntil(
            [&] {
                shot = FApp.GrabClient();
                return !shot.isNull() && condition(shot);
            },
            e2e::kDeadline);
        return shot;
    }

    // A screenshot once trace pixels have appeared.
    QImage ShotWithTraces()
    {
        return ShotWhere([](const QImage& shot) { return TracePixels(shot, kInside) > 0; });
    }
};

void ExpectEyeDiagram(const QImage& shot)
{
    ASSERT_EQ(shot.size(), QSize(e2e::kClientWidth, e2e::kClientHeight));
    EXPECT_GT(TracePixels(shot, kInside), 0);
    const QRect above(kInside.left(), kInside.top(), kInside.width(), kTraceTop - kInside.top());
    const QRect below(
        kInside.left(), kTraceBottom + 1, kInside.width(), kInside.bottom() - kTraceBottom);
    EXPECT_EQ(TracePixels(shot, above), 0) << "trace pixels above client row " << kTraceTop;
    EXPECT_EQ(TracePixels(shot, below), 0) << "trace pixels below client row " << kTraceBottom;
    EXPECT_EQ(TracePixels(shot, shot.rect()) - TracePixels(shot, kInside), 0)
        << "trace pixels outside the picture";

    const QRect& p = e2e::kPicture;
    for (const QRect& edge :
        {QRect(p.left(), p.top(), p.width(), 1), QRect(p.left(), p.bottom(), p.width(), 1),
            QRect(p.left(), p.top(), 1, p.height()), QRect(p.right(), p.top(), 1, p.height())})
        EXPECT_EQ(e2e::CountPixels(shot, edge, e2e::kFrameGreen), edge.width() * edge.height())
            << "frame edge at (" << edge.x() << ", " << edge.y() << ")";

    // Plus-shaped markers on the decision thresholds of both sampling instants.
    for (const int xc : {125, 375}) {
        for (const int yc : {300, 260, 220, 180, 140, 100}) {
            const QPoint c = e2e::PictureToClient(xc, yc);
            SCOPED_TRACE(testing::Message() << "marker at picture (" << xc << ", " << yc << ")");
            EXPECT_EQ(
                e2e::CountPixels(shot, QRect(c.x() - 9, c.y(), 19, 1), e2e::kMarkerGreen), 19);
            EXPECT_EQ(
                e2e::CountPixels(shot, QRect(c.x(), c.y() - 9, 1, 19), e2e::kMarkerGreen), 19);
        }
    }
}

void ExpectAxis(const QImage& shot)
{
    ASSERT_EQ(shot.size(), QSize(e2e::kClientWidth, e2e::kClientHeight));
    const QRgb background = shot.pixel(0, 0) & 0xffffff;
    ASSERT_NE(background, e2e::kBlack);

    EXPECT_EQ(
        e2e::CountPixels(shot, QRect(kAxisX, kAxisTop, 1, kAxisBottom - kAxisTop + 1), e2e::kBlack),
        kAxisBottom - kAxisTop + 1)
        << "axis line";
    EXPECT_EQ(shot.pixel(kAxisX, kAxisTop - 1) & 0xffffff, background)
        << "axis line too long at the top";
    EXPECT_EQ(shot.pixel(kAxisX, kAxisBottom + 2) & 0xffffff, background)
        << "axis line too long at the bottom";
    for (int i = 0; i <= 14; ++i)
        EXPECT_EQ(e2e::CountPixels(shot, QRect(32, kAxisTop + 20 * i, 9, 1), e2e::kBlack), 9)
            << "long tick " << i;
    for (int i = 0; i <= 27; ++i)
        EXPECT_EQ(e2e::CountPixels(shot, QRect(36, kAxisTop + 10 * i, 5, 1), e2e::kBlack), 5)
            << "short tick " << i;
    // Right of the axis, up to the picture, nothing is drawn.
    const QRect gap(kAxisX + 1, 0, e2e::kPicture.left() - kAxisX - 1, shot.height());
    EXPECT_EQ(e2e::CountPixels(shot, gap, background), gap.width() * gap.height());

    // Labels: ink beside every long tick, from x 8; "0.0" starts further right
    // than the signed labels.
    auto ink = [&](const QRect& r) {
        return r.width() * r.height() - e2e::CountPixels(shot, r, background);
    };
    for (int i = 0; i <= 14; ++i) {
        const int top = kAxisTop - 5 + 20 * i;
        SCOPED_TRACE(testing::Message() << "label " << i << " at y " << top);
        EXPECT_GT(ink(QRect(8, top, 24, 13)), 5);
        if (i == 7)
            EXPECT_EQ(ink(QRect(8, top, 5, 13)), 0);
        else
            EXPECT_GT(ink(QRect(8, top, 5, 13)), 0);
        EXPECT_EQ(ink(e2e::LabelClearance(i)), 0) << "label ink next to its tick";
    }
    EXPECT_EQ(ink(QRect(0, 0, 8, shot.height())), 0) << "ink left of the labels";
    EXPECT_EQ(ink(QRect(0, 0, kAxisX + 1, kAxisTop - 6)), 0) << "ink above the axis";
    EXPECT_EQ(ink(QRect(0, kAxisBottom + 17, kAxisX + 1, shot.height() - kAxisBottom - 17)), 0)
        << "ink below the axis";
}

// Saves the running eye diagram for the documentation, when asked to.
void UpdateDocumentationScreenshot(const QImage& shot)
{
    if (qEnvironmentVariable("EYEDIAGRAM_UPDATE_SCREENSHOT") != QLatin1String("1"))
        return;
    const QString docs = qEnvironmentVariable("E2E_DOCS_DIR");
    ASSERT_FALSE(docs.isEmpty()) << "E2E_DOCS_DIR does not name the documentation folder";
    EXPECT_TRUE(e2e::SavePng(shot, QDir(docs).filePath(QStringLiteral("screenshot.png"))));
}

TEST_F(E2eAnimation, RunsStopsRunsAgainAndEndsPromptlyWhenClosed)
{
    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("alt+r")}));
    ASSERT_TRUE(Animates());

    // Let the persistence build up before looking at the whole picture: a
    // few frames, however long the machine takes to draw them.
    const QImage running
        = ShotWhere([](const QImage& shot) { return TraceLevels(shot) >= kBuiltUpLevels; });
    ASSERT_FALSE(running.isNull());
    EXPECT_TRUE(e2e::SavePng(running, e2e::ArtifactPath(QStringLiteral("animation_running.png"))));
    UpdateDocumentationScreenshot(running);
    ExpectEyeDiagram(running);
    ExpectAxis(running);
    // Old traces fade step by step while new ones come in at full brightness.
    EXPECT_GT(e2e::CountPixels(running, kInside, qRgb(0, 248, 248)), 0);
    EXPECT_GE(TraceLevels(running), kBuiltUpLevels);

    // Run while running starts over with a new signal inside the running
    // loop; one Stop must still end everything.
    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("alt+r"), QStringLiteral("alt+r")}));
    ASSERT_TRUE(Animates());
    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("alt+s")}));
    ASSERT_TRUE(HoldsStill());
    const QImage stopped = FApp.GrabClient();
    EXPECT_TRUE(e2e::SavePng(stopped, e2e::ArtifactPath(QStringLiteral("animation_stopped.png"))));
    // Stopping freezes the last frame; it does not clear it.
    ExpectEyeDiagram(stopped);
    ExpectAxis(stopped);

    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("alt+r")}));
    ASSERT_TRUE(Animates());
    ExpectEyeDiagram(ShotWithTraces());

    QElapsedTimer closing;
    closing.start();
    ASSERT_TRUE(FApp.CloseViaWindowManager());
    ASSERT_TRUE(FApp.WaitForExit());
    const qint64 took = closing.elapsed();
    EXPECT_TRUE(FApp.ExitedCleanly());
    EXPECT_LT(took, 2000) << "ms from the close request to the end of the program";
    std::printf("close request to exit: %lld ms\n", static_cast<long long>(took));
}

TEST_F(E2eAnimation, TabSpaceAndClicksWorkTheButtons)
{
    // The focus starts on "Run"; Tab moves it to "Stop", and Space on an idle
    // "Stop" animates nothing but hands the focus back to "Run".
    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("Tab"), QStringLiteral("space")}));
    EXPECT_FALSE(e2e::WaitUntil(
        [&] { return !IsBlackPicture(FApp.GrabClient()); }, milliseconds(1000), milliseconds(100)))
        << "Space after one Tab started the animation";

    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("space")}));
    ASSERT_TRUE(Animates()) << "Space on \"Run\"";

    // Running hands the focus to "Stop".
    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("space")}));
    ASSERT_TRUE(HoldsStill()) << "Space on \"Stop\"";

    // Stopping hands it back to "Run".
    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("space")}));
    ASSERT_TRUE(Animates()) << "Space on \"Run\" after a stop";
    ASSERT_TRUE(FApp.ClickAt(e2e::kStopButton.center()));
    ASSERT_TRUE(HoldsStill()) << "click on \"Stop\"";
}

}  // namespace

// Alt+R held down: the keyboard repeats the press, each one reaching the
// running loop as another Run. The program must keep animating, one Stop
// must end it all, and it must still close cleanly.
TEST_F(E2eAnimation, HeldRunKeyKeepsAnimatingAndOneStopEndsIt)
{
    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("alt+r")}));
    ASSERT_TRUE(Animates());
    // 25 presses 150 ms apart, about the rate of a keyboard's auto-repeat
    // once an accelerator's click has fired.
    const e2e::ToolResult held = e2e::RunTool(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--repeat"), QStringLiteral("25"),
            QStringLiteral("--delay"), QStringLiteral("150"), QStringLiteral("alt+r")});
    ASSERT_TRUE(held.Ok()) << qPrintable(held.Describe());
    ASSERT_TRUE(FApp.IsRunning());
    ASSERT_TRUE(Animates());
    ASSERT_TRUE(FApp.PressKeys({QStringLiteral("alt+s")}));
    ASSERT_TRUE(HoldsStill());
    ExpectEyeDiagram(FApp.GrabClient());
}
