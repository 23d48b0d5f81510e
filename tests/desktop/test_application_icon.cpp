// The program's icon and desktop identity: every icon size drawn from the
// SVG itself, and nothing changed when the file is not an SVG image.
#include "desktop/application_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>

namespace {

TEST(ApplicationIcon, AFileThatIsNoSvgImageChangesNothing)
{
    const QString entryBefore = QGuiApplication::desktopFileName();
    const qint64 iconBefore = QApplication::windowIcon().cacheKey();
    for (const char* file : {"/nonexistent/icon.svg", __FILE__, "/"}) {
        EXPECT_FALSE(SetApplicationIcon(file, "some.other.Id")) << file;
        EXPECT_EQ(QGuiApplication::desktopFileName(), entryBefore) << file;
        EXPECT_EQ(QApplication::windowIcon().cacheKey(), iconBefore) << file;
    }
}

// Each size a window manager may ask for is a picture of its own, drawn at
// that size: opaque in the middle, transparent in the rounded-off corner.
TEST(ApplicationIcon, EverySizeIsDrawnFromTheSvgAndTheEntryIsNamed)
{
    ASSERT_TRUE(SetApplicationIcon(APP_ICON_SVG, "io.example.Test"));
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "io.example.Test");

    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        ASSERT_TRUE(sizes.contains(QSize(size, size))) << size;
        const QImage image = QApplication::windowIcon().pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
}

}  // namespace
