#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <cassert>

TCanvas::TCanvas(QImage* picture) : FPicture(picture)
{
    assert(picture && picture->format() == QImage::Format_RGB32);
}

void TCanvas::Changed(const QRect& area)
{
    FChangedArea = area & FPicture->rect();
    if (OnChange)
        OnChange(this);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    FDeferred.Realize(*FPicture);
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
    const QRect area = QRect(FPenPos, end).normalized();
    FPenPos = end;
    FDeferred.Forget();
    Changed(area);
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
    FDeferred.Realize(*FPicture);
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
    FDeferred.Forget();
    // Glyphs may reach beyond their cell, and turned text anywhere.
    Changed(Font.Escapement() == 0
            ? QRect(x, y, metrics.horizontalAdvance(string), metrics.height())
                  .marginsAdded(QMargins(1, 1, 1, 1) * metrics.height())
            : FPicture->rect());
}

void TCanvas::Draw(int x, int y, const TBitmap* bitmap)
{
    assert(bitmap);
    const QRect changed = FDeferred.Draw(*FPicture, x, y, *bitmap);
    if (!FDeferDraws)
        FDeferred.Realize(*FPicture);
    Changed(changed);
}
