/*
 * Turns screen content into images and measures them pixel by pixel. Pixels are read as QRgb
 * straight from scan lines, so counting and comparing first convert to Format_RGB32. Grabbing and
 * counting record a test failure themselves and return a null image or -1, while saving leaves the
 * check to the caller.
 */
#include "tests/e2e/e2e_image.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace e2e {

namespace {

constexpr QRgb kRgbMask = 0x00ffffff;

// XOR leaves bits set only where the colours differ, so 0xff00f8f8 and 0x0000f8f8 count as equal
// once the mask drops alpha.
bool SameColour(QRgb a, QRgb b)
{
    return ((a ^ b) & kRgbMask) == 0;
}

}  // namespace

QImage GrabRoot(const QRect& rect)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        ADD_FAILURE() << "no screen to grab";
        return {};
    }
    // Window 0 is the root window, so the rectangle is in root coordinates.
    const QImage image
        = screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
    if (image.size() != rect.size()) {
        ADD_FAILURE() << "grabbed " << image.width() << " x " << image.height() << " pixels, not "
                      << rect.width() << " x " << rect.height();
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

int CountPixels(const QImage& image, const QRect& rect, QRgb colour)
{
    return CountPixelsWhere(
        image, rect, [colour](QRgb pixel) { return SameColour(pixel, colour); });
}

int CountPixelsWhere(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& test)
{
    // A null image or null rectangle also ends here. The check keeps the pointer arithmetic below
    // within the scan lines.
    if (!image.rect().contains(rect)) {
        ADD_FAILURE() << "rectangle (" << rect.x() << ", " << rect.y() << ") " << rect.width()
                      << " x " << rect.height() << " is not inside the " << image.width() << " x "
                      << image.height() << " image";
        return -1;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    // QRect::bottom() is the last row itself, hence <=: top 20 and height 400 give rows 20 to 419.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb* pixel = reinterpret_cast<const QRgb*>(rgb.constScanLine(y)) + rect.left();
        for (int x = 0; x < rect.width(); ++x, ++pixel)
            count += test(*pixel & kRgbMask);
    }
    return count;
}

ImageDiff CompareImages(const QImage& a, const QImage& b)
{
    // A count of -1 satisfies neither "== 0" nor "> 0". Two null images have equal sizes and
    // compare as identical.
    if (a.size() != b.size())
        return {-1, {}};
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    ImageDiff diff;
    for (int y = 0; y < first.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x, ++p, ++q) {
            if (SameColour(*p, *q))
                continue;
            ++diff.count;
            // Uniting with the initial null rectangle yields the pixel alone; (3, 5) and then (7,
            // 6) give 5 x 2 at (3, 5).
            diff.bounds |= QRect(x, y, 1, 1);
        }
    }
    return diff;
}

testing::AssertionResult SavePng(const QImage& image, const QString& path)
{
    if (image.isNull())
        return testing::AssertionFailure() << "no image to save as " << qPrintable(path);
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(folder))
        return testing::AssertionFailure() << "cannot make directory " << qPrintable(folder);
    if (!image.save(path, "PNG"))
        return testing::AssertionFailure() << "cannot write " << qPrintable(path);
    return testing::AssertionSuccess();
}

QString ArtifactPath(const QString& fileName)
{
    // An unset variable reads as empty, just like one set to nothing.
    const QString folder = qEnvironmentVariable("E2E_ARTIFACT_DIR");
    return folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
}

}  // namespace e2e
