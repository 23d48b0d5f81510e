#include "platform/image.h"

#include "platform/exception.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {
// Paints the picture it is given and nothing else. Where the picture covers
// the whole widget the widget is opaque, so that the toolkit does not paint
// the parent beneath it first.
class ImageWidget final : public QWidget {
public:
    explicit ImageWidget(const QImage* picture) : FPicture(picture) {}

    void PictureChanged()
    {
        setAttribute(Qt::WA_OpaquePaintEvent, QRect(QPoint(), FPicture->size()).contains(rect()));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (FPicture->isNull())
            return;
        QPainter painter(this);
        painter.drawImage(event->rect().topLeft(), *FPicture, event->rect());
    }

    void resizeEvent(QResizeEvent*) override { PictureChanged(); }

private:
    const QImage* FPicture;
};
}  // namespace

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget(&FPicture))
{
}

TImage::~TImage() = default;

TCanvas* TImage::Canvas()
{
    if (!FCanvas) {
        FPicture = QImage(Width(), Height(), QImage::Format_RGB32);
        if (FPicture.isNull() && Width() > 0 && Height() > 0)
            throw EOutOfResources("Out of system resources");
        FPicture.fill(Qt::white);
        static_cast<ImageWidget*>(Widget())->PictureChanged();
        FCanvas = std::make_unique<TCanvas>(&FPicture);
        FCanvas->OnChange = [this](TObject*) { Widget()->update(FCanvas->ChangedArea()); };
    }
    return FCanvas.get();
}
