#pragma once
// Looking at screenshots: grabbing part of the screen, counting pixels of a
// colour, finding where two screenshots differ, saving one as PNG.
//
// Colours compare exactly on red, green and blue (the virtual screen has 24
// bits per pixel, so nothing is rounded); alpha is ignored. Rectangles are in
// the coordinates of the image they are applied to.

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <functional>

namespace e2e {

// The part RECT of the root window (root coordinates) as it is on the screen
// now, Format_RGB32. Null, with a recorded failure, if it cannot be grabbed.
QImage GrabRoot(const QRect& rect);

// Number of pixels of colour COLOUR in RECT of IMAGE. RECT must lie inside
// the image; otherwise a failure is recorded and -1 returned.
int CountPixels(const QImage& image, const QRect& rect, QRgb colour);

// Number of pixels in RECT of IMAGE whose colour satisfies TEST (alpha is
// cleared before TEST sees it). Same failure as CountPixels.
int CountPixelsWhere(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& test);

// Where two images of the same size differ.
struct ImageDiff {
    int count = 0;  // pixels that differ; -1 when the sizes differ
    QRect bounds;   // smallest rectangle holding them, empty when none do
};
ImageDiff CompareImages(const QImage& a, const QImage& b);

// Writes IMAGE to PATH as PNG, making missing directories on the way.
testing::AssertionResult SavePng(const QImage& image, const QString& path);

// PATH for a file the tests leave behind for people to look at: under the
// directory in E2E_ARTIFACT_DIR (set by CTest), or the current one.
QString ArtifactPath(const QString& fileName);

}  // namespace e2e
