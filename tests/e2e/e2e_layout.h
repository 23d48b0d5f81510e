#pragma once
// Where the program puts things in its client area and the colours it
// draws them in, as the end-to-end tests look for them on the screen.
// Client coordinates: (0, 0) at the top-left of the client area, y down.
// Picture coordinates: x 0 to 499 from the left, y 0 to 399 from the
// bottom row of the picture up.

#include <QPoint>
#include <QRect>
#include <QRgb>

namespace e2e {

inline constexpr QRect kPicture(50, 20, 500, 400);
inline constexpr QRect kRunButton(168, 432, 75, 25);
inline constexpr QRect kStopButton(360, 432, 75, 25);

// The axis labels: 15 of them, the first with its top at y 75 and each 20
// rows below the one before; every label's long tick starts at x 32.
inline constexpr int kLabelCount = 15;
inline constexpr int kFirstLabelTop = 75;
inline constexpr int kLabelSpacing = 20;
inline constexpr int kLabelHeight = 13;
inline constexpr int kLongTickLeft = 32;
// Columns of background a label leaves before its tick.
inline constexpr int kLabelClearance = 2;

inline constexpr QRgb kBlack = qRgb(0, 0, 0);
inline constexpr QRgb kFrameGreen = qRgb(0, 255, 0);
inline constexpr QRgb kMarkerGreen = qRgb(0, 128, 0);

// Picture point (x, y) on the screen, in client coordinates.
constexpr QPoint PictureToClient(int x, int y)
{
    return {kPicture.left() + x, kPicture.bottom() - y};
}

// The strip of client columns just before label I's tick that must stay
// background.
constexpr QRect LabelClearance(int i)
{
    return {kLongTickLeft - kLabelClearance, kFirstLabelTop + kLabelSpacing * i, kLabelClearance,
        kLabelHeight};
}

// A trace at some step of its fade: (0, 8i, 8i) for i = 1 to 31.
constexpr bool IsTraceColour(QRgb c)
{
    return qRed(c) == 0 && qGreen(c) == qBlue(c) && qGreen(c) > 0 && qGreen(c) % 8 == 0
        && qGreen(c) <= 248;
}

}  // namespace e2e
