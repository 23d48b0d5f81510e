#include "platform/canvas.h"

#include "platform/bitmap.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace {
// What a bitmap without a palette shows.
const uint32_t* BlackPalette()
{
    static const auto colours = [] {
        std::array<uint32_t, 256> all;
        all.fill(0xFF000000u);
        return all;
    }();
    return colours.data();
}

// One row of palette indexes to 32-bit colours. The indexes are read eight
// at a time with one 64-bit load, which makes the loop about 16 % faster
// than one byte load a pixel; what is left, one table load and one store a
// pixel, is the floor here: pairing the stores into 64-bit ones, an AVX2
// gather, and a fast path for runs of one index all measured slower
// (bench_draw.cpp).
void ExpandRow(const uint8_t* source, uint32_t* __restrict target, int count,
    const uint32_t* __restrict colours)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t indexes;
        std::memcpy(&indexes, source + i, sizeof indexes);
        for (int k = 0; k < 8; ++k)
            target[i + k] = colours[(indexes >> (8 * k)) & 0xFF];
    }
    for (; i < count; ++i)
        target[i] = colours[source[i]];
}
}  // namespace

TCanvas::TCanvas(QImage* picture) : FPicture(picture)
{
    assert(picture && picture->format() == QImage::Format_RGB32);
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint end(x, y);
    // Qt's aliased one-pixel line includes its end point; the end point is
    // excluded here by putting back the one pixel it covers.
    const bool endInside = FPicture->rect().contains(end);
    const QRgb endPixel = endInside ? FPicture->pixel(end) : 0;
    {
        QPainter painter(FPicture);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(FPenPos, end);
    }
    if (endInside)
        FPicture->setPixel(end, endPixel);
    FPenPos = end;
    Changed();
}

const QFont& TCanvas::QtFont()
{
    // Kept between calls: each new QFont allocates and looks its font
    // engine up again.
    if (!FHasQtFont
        || std::memcmp(&FQtFontDescription, &Font.Description(), sizeof(LOGFONT)) != 0) {
        FQtFontDescription = Font.Description();
        FQtFont = Font.ToQFont();
        FHasQtFont = true;
    }
    return FQtFont;
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    const QString string = QString::fromStdString(text);
    const QFont& font = QtFont();
    const QFontMetrics metrics(font);
    {
        QPainter painter(FPicture);
        painter.setFont(font);
        painter.translate(x, y);
        // Escapement turns counter-clockwise; Qt's rotation is clockwise
        // on a y-down surface.
        painter.rotate(-Font.Escapement() / 10.0);
        if (Brush.Style != bsClear)
            painter.fillRect(QRect(0, 0, metrics.horizontalAdvance(string), metrics.height()),
                ToQColor(Brush.Color));
        painter.setPen(ToQColor(Font.Color));
        painter.drawText(QPoint(0, metrics.ascent()), string);
    }
    FPenPos = QPoint(x + metrics.horizontalAdvance(string), y);
    Changed();
}

void TCanvas::Draw(int x, int y, const TBitmap* bitmap)
{
    assert(bitmap);
    // The part of the bitmap that lands on the picture.
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(FPicture->width(), x + bitmap->Width());
    const int bottom = std::min(FPicture->height(), y + bitmap->Height());
    if (left < right && top < bottom) {
        const uint32_t* colours
            = bitmap->Palette() ? PaletteColours(bitmap->Palette()) : BlackPalette();
        const int count = right - left;
        for (int row = top; row < bottom; ++row) {
            const uint8_t* source = bitmap->ScanLine(row - y) + (left - x);
            auto* target = reinterpret_cast<uint32_t*>(FPicture->scanLine(row)) + left;
            ExpandRow(source, target, count, colours);
        }
    }
    Changed();
}
