// The animation as the window shows it: the real frame loop on the
// offscreen platform, the window's own image read back after every frame.
#include "main_window/main_form.h"
#include "platform/application.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QEvent>
#include <QImage>

namespace {

// Layer 0 through its palette, as the picture must show it.
QImage Expected(const TBitmap& layer)
{
    const uint32_t* colours = PaletteColours(layer.Palette());
    QImage image(500, 400, QImage::Format_RGB32);
    for (int row = 0; row < 400; ++row)
        for (int x = 0; x < 500; ++x)
            image.setPixel(x, row, colours[layer.ScanLine(row)[x]]);
    return image;
}

class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int FPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        FPaints += event->type() == QEvent::Paint;
        return false;
    }
};

// Each frame is drawn, shown, then faded, and the window must have painted
// it, whole and pixel for pixel, before the next one is drawn: no frame
// skipped, none merged with the next.
TEST(FramesShown, EveryFrameOfTheLoopReachesTheWindowExactly)
{
    TForm1 form(nullptr);
    form.AfterConstruction();
    form.Show();
    for (int i = 0; i < 10; ++i)
        Application.ProcessMessages();
    PaintCounter counter(form.xmg->Widget());
    const auto window = [&] {
        const auto* image
            = static_cast<const QImage*>(form.Widget()->backingStore()->paintDevice());
        const QPoint at = form.xmg->Widget()->mapTo(form.Widget(), QPoint());
        return image->copy(QRect(at, QSize(500, 400))).convertToFormat(QImage::Format_RGB32);
    };

    TCanvas* picture = form.xmg->Canvas();
    const TNotifyEvent show = picture->OnChange;
    QImage expected;
    int frames = 0, paintsBefore = 0, wrong = 0, unpainted = 0;
    picture->OnChange = [&](TObject* sender) {
        // A new frame is on the canvas: the one before must be on the screen.
        if (frames > 0) {
            unpainted += counter.FPaints == paintsBefore;
            wrong += window() != expected;
        }
        show(sender);
        expected = Expected(*form.xmg->FBitmaps[0]);
        paintsBefore = counter.FPaints;
        if (++frames == 60)
            form.Button2Click(form.Button2);
    };
    form.Button1Click(form.Button1);
    picture->OnChange = show;

    EXPECT_EQ(frames, 60);
    EXPECT_EQ(unpainted, 0) << "frames drawn over before they were painted";
    EXPECT_EQ(wrong, 0) << "frames not shown as drawn";
    EXPECT_GT(counter.FPaints, paintsBefore) << "the last frame";
    EXPECT_TRUE(window() == expected) << "the last frame as drawn";
}

}  // namespace
