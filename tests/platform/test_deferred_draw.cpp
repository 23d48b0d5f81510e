// Showing 8-bit bitmaps on 32-bit pictures: Draw after Draw against a fresh
// canvas that knows nothing of what the picture showed before, and the
// picture widget repainting only what changed.
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/deferred_draw.h"
#include "platform/form.h"
#include "platform/gdi.h"
#include "platform/image.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QPaintEvent>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

HPALETTE RandomPalette(std::mt19937& random)
{
    LOGPALETTE record{0x300, 256, {}};
    for (PALETTEENTRY& e : record.palPalEntry)
        e = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
    return CreatePalette(&record);
}

// Mostly index 0, the rest any index, or (few) one of 40 indexes.
void MakeBitmap(TBitmap& bitmap, int width, int height, std::mt19937& random, bool few = false)
{
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    bitmap.SetPalette(RandomPalette(random));
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            bitmap.ScanLine(row)[x] = uint8_t(random() % 4 != 0 ? 0
                    : few                                       ? 90 + random() % 40
                                                                : random());
}

QRect Differences(const QImage& a, const QImage& b)
{
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// One canvas sees every step; a fresh canvas, which knows nothing of what
// its picture showed, draws each step on a copy of the picture as it stood.
// Both pictures must agree after every step, and the area the canvas
// reports must hold every pixel that changed: exactly those when a bitmap
// is drawn again where the picture shows it. A canvas that defers its Draws
// must agree once its picture is realized. On a large picture of few
// indexes the canvas soon shows its bitmaps through a pair table (the fresh
// canvas through one of its own), which must follow every new palette.
struct DrawCase {
    const char* name;
    bool deferred;
    int width, height;  // of the layer; the picture is 8 x 4 smaller
    bool fewIndexes;
};

void PrintTo(const DrawCase& drawCase, std::ostream* out)
{
    *out << drawCase.name;
}

class DrawAfterDraw : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawAfterDraw, ShowsEachBitmapWholeAndReportsWhatChanged)
{
    const DrawCase& drawCase = GetParam();
    const bool deferred = drawCase.deferred;
    const int width = drawCase.width, height = drawCase.height;
    std::mt19937 random(7);
    TBitmap layer, other;
    MakeBitmap(layer, width, height, random, drawCase.fewIndexes);
    MakeBitmap(other, width * 5 / 9, height * 3 / 5, random, drawCase.fewIndexes);
    QImage picture(width - 8, height - 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    TCanvas canvas(&picture);
    if (deferred)
        canvas.DeferDraws();

    enum Step {
        kRedraw,
        kChangeSomePixels,
        kChangeNothing,
        kNewPalette,
        kMove,
        kLine,
        kOther
    };
    const Step steps[] = {kRedraw, kChangeSomePixels, kChangeSomePixels, kChangeNothing,
        kNewPalette, kChangeSomePixels, kMove, kChangeSomePixels, kLine, kChangeSomePixels, kOther,
        kRedraw, kChangeSomePixels};
    int x = -4, y = -2;
    for (int index = 0; index < int(std::size(steps)); ++index) {
        const Step step = steps[index];
        SCOPED_TRACE(testing::Message() << "step " << index);
        const TBitmap* drawn = &layer;
        bool tight = true;
        switch (step) {
        case kChangeSomePixels:
            for (int k = 0; k < 5; ++k)
                layer.ScanLine(int(random() % uint32_t(height)))[random() % uint32_t(width)]
                    = uint8_t(drawCase.fewIndexes ? 90 + random() % 40 : random());
            break;
        case kNewPalette:
            layer.SetPalette(RandomPalette(random));
            tight = false;
            break;
        case kMove:
            ++x;
            tight = false;
            break;
        case kLine:
            canvas.MoveTo(2, 30);
            canvas.LineTo(60, 30);
            tight = false;
            break;
        case kOther:
            drawn = &other;
            tight = false;
            break;
        case kRedraw:
            tight = false;
            break;
        case kChangeNothing:
            break;
        }
        QImage reference = picture.copy();
        const QImage before = reference.copy();
        TCanvas fresh(&reference);
        fresh.Draw(x, y, drawn);
        canvas.Draw(x, y, drawn);
        if (deferred)
            canvas.RealizePicture();
        ASSERT_EQ(picture, reference);
        const QRect changed = Differences(before, picture);
        const QRect area = canvas.ChangedArea();
        if (tight)
            EXPECT_EQ(area, changed);
        else
            EXPECT_TRUE(area.contains(changed) || changed.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(PaletteExpansion, DrawAfterDraw,
    testing::Values(DrawCase{"AtOnce", false, 72, 40, false},
        DrawCase{"Deferred", true, 72, 40, false},
        DrawCase{"AtOnceThroughPairs", false, 330, 260, true},
        DrawCase{"DeferredThroughPairs", true, 330, 260, true},
        DrawCase{"DeferredManyIndexes", true, 330, 260, false}),
    [](const testing::TestParamInfo<DrawCase>& param) { return param.param.name; });

// Counts and records the paint events of a widget.
class Paints final : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int FCount = 0;
    QRegion FRegion;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++FCount;
            FRegion += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

QImage Expanded(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int row = 0; row < bitmap.Height(); ++row)
        for (int x = 0; x < bitmap.Width(); ++x)
            image.setPixel(x, row, PaletteColours(bitmap.Palette())[bitmap.ScanLine(row)[x]]);
    return image;
}

// The picture covers its control, so the toolkit paints nothing beneath it;
// a Draw that changes three rows repaints just those rows, in the colours of
// the new indexes, straight into the window.
TEST(PaletteExpansion, PictureRepaintsOnlyTheRowsThatChangedAndNothingBeneath)
{
    std::mt19937 random(3);
    TForm form(nullptr);
    form.SetClientSize(120, 100);
    auto& image = *new TImage(&form);
    image.SetParent(&form);
    image.SetBounds(10, 10, 64, 48);
    TBitmap layer;
    MakeBitmap(layer, 64, 48, random);
    image.Canvas()->Draw(0, 0, &layer);
    form.Show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(image.Widget()->testAttribute(Qt::WA_OpaquePaintEvent));

    Paints picturePaints(image.Widget()), formPaints(form.Widget());
    for (int row = 20; row <= 22; ++row)
        layer.ScanLine(row)[5 + row] ^= 0x55;
    image.Canvas()->Draw(0, 0, &layer);
    QApplication::processEvents();

    EXPECT_EQ(formPaints.FCount, 0);
    ASSERT_EQ(picturePaints.FCount, 1);
    EXPECT_EQ(picturePaints.FRegion.boundingRect(), QRect(25, 20, 3, 3));
    const auto* window = static_cast<QImage*>(form.Widget()->backingStore()->paintDevice());
    EXPECT_EQ(window->copy(10, 10, 64, 48).convertToFormat(QImage::Format_RGB32), Expanded(layer));
    EXPECT_EQ(image.Picture(), Expanded(layer));
}

}  // namespace
