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
#pragma once

#include "platform/color.h"
#include "platform/component.h"
#include "platform/font.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <string>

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

private:
    void Changed();
    // Font as Qt's font, made again only when Font's description changed.
    const QFont& QtFont();

    QImage* FPicture;
    QPoint FPenPos{0, 0};
    QFont FQtFont;
    LOGFONT FQtFontDescription{};
    bool FHasQtFont = false;
};
