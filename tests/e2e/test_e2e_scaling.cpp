// The program on a 2560 x 1440 screen at the toolkit's scale factors. At 2
// every pixel of the picture, and of the axis strip with its labels, is an
// exact 2 x 2 square of screen pixels, and the labels keep their two columns
// of background before their ticks. At 1.5 the picture is scaled without
// smoothing: it shows nothing but the eye diagram's own colours.
#include "tests/e2e/e2e_driver.h"
#include "tests/e2e/e2e_image.h"
#include "tests/e2e/e2e_layout.h"

#include <QImage>
#include <QThread>

#include <cmath>

namespace {

using e2e::milliseconds;

QRect Scaled(const QRect& r, double scale)
{
    return {static_cast<int>(std::lround(r.x() * scale)),
        static_cast<int>(std::lround(r.y() * scale)),
        static_cast<int>(std::lround(r.width() * scale)),
        static_cast<int>(std::lround(r.height() * scale))};
}

// Starts the program at SCALE, animates until traces show, stops, and
// returns the client area once it has stopped changing.
QImage StoppedEyeDiagram(e2e::Program& app, const QString& scale)
{
    app.SetEnvironment(QStringLiteral("QT_SCALE_FACTOR"), scale);
    EXPECT_TRUE(app.Launch());
    EXPECT_TRUE(app.PressKeys({QStringLiteral("alt+r")}));
    const QRect picture = Scaled(e2e::kPicture, scale.toDouble()).adjusted(3, 3, -3, -3);
    EXPECT_TRUE(e2e::WaitUntil([&] {
        const QImage shot = app.GrabClient();
        return !shot.isNull() && shot.rect().contains(picture)
            && e2e::CountPixelsWhere(shot, picture, e2e::IsTraceColour) > 0;
    })) << "no traces after Alt+R";
    EXPECT_TRUE(app.PressKeys({QStringLiteral("alt+s")}));
    QImage shot;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            const QImage before = app.GrabClient();
            QThread::msleep(300);
            shot = app.GrabClient();
            return !shot.isNull() && e2e::CompareImages(before, shot).count == 0;
        },
        e2e::kDeadline, milliseconds(0)))
        << "the picture did not hold still after Alt+S";
    return shot;
}

// Pixels of RECT in IMAGE that differ from the top-left pixel of their
// 2 x 2 square (squares aligned with RECT's even corner).
int PixelsOffTheirSquare(const QImage& image, const QRect& rect)
{
    int off = 0;
    for (int y = rect.top(); y + 1 <= rect.bottom(); y += 2)
        for (int x = rect.left(); x + 1 <= rect.right(); x += 2) {
            const QRgb corner = image.pixel(x, y);
            off += (image.pixel(x + 1, y) != corner) + (image.pixel(x, y + 1) != corner)
                + (image.pixel(x + 1, y + 1) != corner);
        }
    return off;
}

TEST(E2eScaling, AtScaleTwoEveryPixelIsATwoByTwoSquareAndTheLabelsClearTheirTicks)
{
    e2e::Program app;
    const QImage shot = StoppedEyeDiagram(app, QStringLiteral("2"));
    ASSERT_EQ(shot.size(), QSize(2 * e2e::kClientWidth, 2 * e2e::kClientHeight));
    EXPECT_TRUE(e2e::SavePng(shot, e2e::ArtifactPath(QStringLiteral("scale_2.png"))));

    const QRect picture = Scaled(e2e::kPicture, 2);
    const QRect axisStrip(0, 0, picture.left(), shot.height());
    ASSERT_GT(e2e::CountPixelsWhere(shot, picture, e2e::IsTraceColour), 0);
    EXPECT_EQ(PixelsOffTheirSquare(shot, picture), 0) << "in the picture";
    EXPECT_EQ(PixelsOffTheirSquare(shot, axisStrip), 0) << "in the axis strip";

    const QRgb background = shot.pixel(0, 0);
    for (int i = 0; i < e2e::kLabelCount; ++i) {
        const QRect clearance = Scaled(e2e::LabelClearance(i), 2);
        EXPECT_EQ(
            e2e::CountPixels(shot, clearance, background), clearance.width() * clearance.height())
            << "label " << i << " has ink within " << e2e::kLabelClearance
            << " columns of its tick";
    }
    EXPECT_TRUE(app.CloseCleanly());
}

TEST(E2eScaling, AtAFractionalScaleThePictureIsNotSmoothed)
{
    e2e::Program app;
    const QImage shot = StoppedEyeDiagram(app, QStringLiteral("1.5"));
    EXPECT_TRUE(e2e::SavePng(shot, e2e::ArtifactPath(QStringLiteral("scale_1.5.png"))));
    // Inside the frame, keeping clear of where the frame's edges are rounded.
    const QRect inside = Scaled(e2e::kPicture, 1.5).adjusted(3, 3, -3, -3);
    ASSERT_GT(e2e::CountPixelsWhere(shot, inside, e2e::IsTraceColour), 0);
    const int foreign = e2e::CountPixelsWhere(shot, inside, [](QRgb c) {
        const QRgb opaque = c | 0xff000000u;
        return !(e2e::IsTraceColour(c) || opaque == e2e::kBlack || opaque == e2e::kMarkerGreen
            || opaque == e2e::kFrameGreen);
    });
    EXPECT_EQ(foreign, 0) << "pixels of blended colours in the picture";
    EXPECT_TRUE(app.CloseCleanly());
}

}  // namespace
