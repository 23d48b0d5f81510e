// canvas.h - TCanvas: the drawing surface of a form or an image control.
//
// Coordinates are the target picture's pixels, (0, 0) at the top left,
// y growing downwards. A canvas draws into a 32-bit picture that its owner
// keeps (the form's persistent client surface, the image control's
// picture) and calls OnChange after every drawing operation so the owner
// can schedule a repaint; nothing reaches the screen before the next event
// dispatch.
//
//   MoveTo / LineTo  the default pen: black, one pixel wide. LineTo draws
//                    from the pen position up to the end point, which is
//                    NOT drawn, and leaves the pen there.
//   TextOut          (x, y) is the top-left corner of the text; the brush
//                    fills the text's cell unless Brush.Style is bsClear.
//                    The font's escapement rotates the text about (x, y).
//   Draw             copies a whole 8-bit bitmap through its palette with
//                    its top-left corner at (x, y), clipped to the picture.
//
// ChangedArea, read in OnChange, is the part of the picture the operation
// may have changed (a Draw of a bitmap where the picture shows it already:
// just the rows and columns whose indexes changed).
//
// An owner that paints its picture far more often than it reads it may
// DeferDraws: Draw then keeps the bitmap's indexes, PaintPicture expands them
// straight into the painter's image, and RealizePicture, which the owner
// calls before it reads the picture, expands them into the picture itself.
#pragma once

#include "platform/color.h"
#include "platform/component.h"
#include "platform/deferred_draw.h"
#include "platform/font.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStaticText>
#include <string>
#include <vector>

class TBitmap;

enum TBrushStyle {
    bsSolid,
    bsClear
};

struct TBrush {
    TBrushStyle Style = bsSolid;
    TColor Color = clWhite;
};

class TCanvas : public TObject {
public:
    // The picture must outlive the canvas and keep its size.
    explicit TCanvas(QImage* picture);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint PenPos() const { return FPenPos; }
    void TextOut(int x, int y, const std::string& text);
    void Draw(int x, int y, const TBitmap* bitmap);

    TBrush Brush;
    TFont Font;
    TNotifyEvent OnChange;
    QRect ChangedArea() const { return FChangedArea; }

    void DeferDraws() { FDeferDraws = true; }
    void RealizePicture() { FDeferred.Realize(*FPicture); }
    // Paints the region of the picture through the painter; false when it
    // did not (nothing deferred, or a painter it cannot expand into).
    bool PaintPicture(QPainter& painter, const QRegion& region) const
    {
        return FDeferred.Paint(painter, region, *FPicture);
    }

private:
    void Changed(const QRect& area);
    void StraightLineTo(const QPoint& end);
    // Font as Qt's font, made again only when Font's description changed.
    const QFont& QtFont();
    struct LaidOutText {
        QString string;
        QStaticText layout;
        int advance;
    };
    const LaidOutText& LaidOut(const QString& string, const QFontMetrics& metrics);
    static constexpr size_t kLaidOutTexts = 64;

    QImage* FPicture;
    QPoint FPenPos{0, 0};
    QRect FChangedArea;
    DeferredDraw FDeferred;
    bool FDeferDraws = false;
    QFont FQtFont;
    LOGFONT FQtFontDescription{};
    bool FHasQtFont = false;
    std::vector<LaidOutText> FLaidOut;  // for FQtFont
};
