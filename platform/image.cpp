/*
 * Pairs a widget with a picture and canvas made on the first Canvas call, at the control's size at
 * that moment. Drawing requests an update of the changed area; the paint then lets the canvas
 * paint the picture itself or copies the pixels. Draws are deferred, so RealizePicture must run
 * before the pixels are read.
 */
#include "platform/image.h"

#include "platform/exception.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

// Paints the picture and nothing else. Where the picture covers the whole
// widget the widget is opaque, so that the toolkit does not paint the parent
// beneath it first.
class TImage::PictureWidget final : public QWidget {
public:
    explicit PictureWidget(TImage* image) : FImage(image) {}

    void PictureChanged()
    {
        // A 100x50 picture in a 100x60 widget leaves ten rows uncovered, so the widget is not
        // marked opaque.
        setAttribute(
            Qt::WA_OpaquePaintEvent, QRect(QPoint(), FImage->FPicture.size()).contains(rect()));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (FImage->FPicture.isNull())
            return;
        QPainter painter(this);
        TCanvas* canvas = FImage->FCanvas.get();
        if (canvas && canvas->PaintPicture(painter, event->region()))
            return;
        if (canvas)
            canvas->RealizePicture();
        painter.drawImage(event->rect().topLeft(), FImage->FPicture, event->rect());
    }

    void resizeEvent(QResizeEvent*) override { PictureChanged(); }

private:
    TImage* FImage;
};

TImage::TImage(TComponent* owner) : TControl(owner, new PictureWidget(this))
{
}

TImage::~TImage() = default;

TCanvas* TImage::Canvas()
{
    if (!FCanvas) {
        FPicture = QImage(Width(), Height(), QImage::Format_RGB32);
        // A control without width or height gets a null picture and no exception; only a null
        // image of positive size counts as failure.
        if (FPicture.isNull() && Width() > 0 && Height() > 0)
            throw EOutOfResources("Out of system resources");
        FPicture.fill(Qt::white);
        static_cast<PictureWidget*>(Widget())->PictureChanged();
        FCanvas = std::make_unique<TCanvas>(&FPicture);
        FCanvas->DeferDraws();
        FCanvas->OnChange = [this](TObject*) { Widget()->update(FCanvas->ChangedArea()); };
    }
    return FCanvas.get();
}

const QImage& TImage::Picture() const
{
    if (FCanvas)
        FCanvas->RealizePicture();
    return FPicture;
}
