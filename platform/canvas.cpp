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
    if (FPenPos.x() == x || FPenPos.y() == y) {
        StraightLineTo(end);
    } else {
        // Qt's aliased one-pixel line includes its end point; the end point
        // is excluded here by putting back the one pixel it covers.
        const bool endInside = FPicture->rect().contains(end);
        const QRgb endPixel = endInside ? FPicture->pixel(end) : 0;
        {
            QPainter painter(FPicture);
            painter.setPen(QPen(Qt::black, 0));
            painter.drawLine(FPenPos, end);
        }
        if (endInside)
            FPicture->setPixel(end, endPixel);
    }
    const QRect area = QRect(FPenPos, end).normalized();
    FPenPos = end;
    FDeferred.Forget();
    Changed(area);
}

// A horizontal or vertical line in the one-pixel pen is a run of pixels from
// the pen position up to the end point, which is not drawn: the pixels the
// painter sets, without making a painter (the axis of a Run is 43 of them).
void TCanvas::StraightLineTo(const QPoint& end)
{
    const auto sign = [](int d) { return (d > 0) - (d < 0); };
    const QPoint step(sign(end.x() - FPenPos.x()), sign(end.y() - FPenPos.y()));
    const QRect inside = FPicture->rect();
    const QRgb black = qRgb(0, 0, 0);
    // The bits once: scanLine would check the image for sharing every pixel.
    uchar* const bits = FPicture->bits();
    const qsizetype pitch = FPicture->bytesPerLine();
    for (QPoint p = FPenPos; p != end; p += step)
        if (inside.contains(p))
            reinterpret_cast<QRgb*>(bits + p.y() * pitch)[p.x()] = black;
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
        FLaidOut.clear();
    }
    return FQtFont;
}

// Laying a text out (shaping it) is most of what writing it costs, and a
// window writes the same labels again and again: each text is laid out once
// for the font and drawn from its layout after that, pixel for pixel as the
// painter draws it from scratch.
const TCanvas::LaidOutText& TCanvas::LaidOut(const QString& string, const QFontMetrics& metrics)
{
    for (const LaidOutText& text : FLaidOut)
        if (text.string == string)
            return text;
    if (FLaidOut.size() == kLaidOutTexts)
        FLaidOut.clear();
    QStaticText layout(string);
    layout.setTextFormat(Qt::PlainText);
    layout.prepare(QTransform(), FQtFont);
    FLaidOut.push_back({string, layout, metrics.horizontalAdvance(string)});
    return FLaidOut.back();
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    FDeferred.Realize(*FPicture);
    const QString string = QString::fromStdString(text);
    const QFont& font = QtFont();
    const QFontMetrics metrics(font);
    const bool turned = Font.Escapement() != 0;
    const LaidOutText* laidOut = turned ? nullptr : &LaidOut(string, metrics);
    const int advance = laidOut ? laidOut->advance : metrics.horizontalAdvance(string);
    {
        QPainter painter(FPicture);
        painter.setFont(font);
        painter.translate(x, y);
        // Escapement turns counter-clockwise; Qt's rotation is clockwise
        // on a y-down surface.
        painter.rotate(-Font.Escapement() / 10.0);
        if (Brush.Style != bsClear)
            painter.fillRect(QRect(0, 0, advance, metrics.height()), ToQColor(Brush.Color));
        painter.setPen(ToQColor(Font.Color));
        if (laidOut)
            painter.drawStaticText(
                QPointF(0, metrics.ascent() - QFontMetricsF(font).ascent()), laidOut->layout);
        else
            painter.drawText(QPoint(0, metrics.ascent()), string);
    }
    FPenPos = QPoint(x + advance, y);
    FDeferred.Forget();
    // Glyphs may reach beyond their cell, and turned text anywhere.
    Changed(!turned ? QRect(x, y, advance, metrics.height())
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
