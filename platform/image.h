// image.h - TImage: a control that shows its own picture.
//
// The picture is a 32-bit bitmap of the control's size, made on the first
// use of Canvas() (filled white). Drawing on the canvas changes the picture
// only; the control repaints the area that changed from it at the next event
// dispatch. Areas of the control beyond the picture show the parent's
// background.
//
// The control shows a bitmap drawn on its canvas frame after frame: its
// canvas defers the expansion of each Draw to the control's paint, which
// writes the colours straight into the window (see TCanvas::DeferDraws).
#pragma once

#include "platform/canvas.h"
#include "platform/control.h"

#include <QImage>
#include <memory>

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TCanvas* Canvas();
    // The picture as it stands (null image before the first Canvas()).
    const QImage& Picture() const;

private:
    class PictureWidget;

    QImage FPicture;
    std::unique_ptr<TCanvas> FCanvas;
};
