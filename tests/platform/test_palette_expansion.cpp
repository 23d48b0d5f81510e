// Showing 8-bit bitmaps on 32-bit pictures: the expansion kernels against a
// plain model, Draw after Draw against a fresh canvas that knows nothing of
// what the picture showed before, and the picture widget repainting only
// what changed.
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/form.h"
#include "platform/gdi.h"
#include "platform/image.h"
#include "platform/palette_expansion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Checks the showing of 8-bit bitmaps on 32-bit pictures at three levels. First each kernel this
// processor can run is compared with a pixel-by-pixel model on random rows. Then one long-lived
// canvas is compared, step by step, with a fresh canvas drawing on a copy of the picture. Last, a
// picture on a form is watched for the paint events a small change causes. The random generators
// have fixed seeds, so a failing run can be repeated with the same data.
struct Kernels {
    const char* name;
    void (*expand)(const uint8_t*, uint32_t*, int, const uint32_t*);
    ChangedSpan (*expandChanged)(const uint8_t*, uint8_t*, uint32_t*, int, const uint32_t*);
};

std::vector<Kernels> KernelsOfThisProcessor()
{
    std::vector<Kernels> kernels{
        {"portable", palette_expansion::ExpandPortable, palette_expansion::ExpandChangedPortable}};
    // The AVX2 pair is added only after the check, since running it on a processor without those
    // instructions would end the program.
    if (palette_expansion::CpuHasAvx2())
        kernels.push_back(
            {"AVX2", palette_expansion::ExpandAvx2, palette_expansion::ExpandChangedAvx2});
    return kernels;
}

// Rows of every length up to a few vectors and some long ones, at every
// alignment, with no change, a few changes or changes everywhere.
TEST(PaletteExpansion, KernelsWriteEveryColourAndReportTheChangedColumns)
{
    std::mt19937 random(15);
    std::vector<uint32_t> colours(256);
    // The top byte is 0xFF in every colour, so none can equal the filler 0xDEADBEEF used below.
    for (uint32_t& c : colours)
        c = 0xFF000000u | (random() & 0xFFFFFF);
    for (const Kernels& kernels : KernelsOfThisProcessor()) {
        SCOPED_TRACE(kernels.name);
        for (int round = 0; round < 3000; ++round) {
            // The first 2000 rounds go through the lengths 0 to 199 ten times; the other 1000 take
            // random lengths up to 2199.
            const int count = round < 2000 ? round % 200 : int(random() % 2200);
            // The offset is at most 31 and the buffers have 32 spare elements, so the row fits and
            // at least one element is left behind it to reveal a write past the end.
            const int at = int(random() % 32);
            const int changes = round % 3 == 0 ? 0 : round % 3 == 1 ? 1 + int(random() % 4) : count;
            std::vector<uint8_t> was(count + 32), now;
            for (uint8_t& i : was)
                i = uint8_t(random());
            now = was;
            // The XOR value is 1 to 255, so each hit alters the byte, but a column hit twice may
            // get its old value back. That is why the changed range is found by comparison below.
            // The test on count keeps the modulo from dividing by zero.
            for (int k = 0; k < changes && count > 0; ++k)
                now[at + random() % count] ^= uint8_t(1 + random() % 255);
            // A half-open range: changes in columns 3 and 7 give first 3 and last 8. With no
            // change it stays at count and 0, which reads as empty.
            int first = count, last = 0;
            for (int x = 0; x < count; ++x)
                if (now[at + x] != was[at + x]) {
                    first = std::min(first, x);
                    last = x + 1;
                }
            std::vector<uint32_t> expected(count + 32, 0xDEADBEEF), fresh = expected;
            for (int x = 0; x < count; ++x)
                expected[at + x] = colours[now[at + x]];

            kernels.expand(now.data() + at, fresh.data() + at, count, colours.data());
            // Whole buffers are compared, so a write into the filler on either side of the row
            // fails as well.
            ASSERT_EQ(fresh, expected) << count << " pixels at " << at;

            // Starts as the picture of the old indices, so a changed column that the kernel skips
            // keeps its old colour and is found.
            std::vector<uint32_t> shownColours = expected;
            for (int x = 0; x < count; ++x)
                shownColours[at + x] = colours[was[at + x]];
            std::vector<uint8_t> shown = was;
            const ChangedSpan span = kernels.expandChanged(now.data() + at, shown.data() + at,
                shownColours.data() + at, count, colours.data());
            ASSERT_EQ(shownColours, expected) << count << " pixels at " << at;
            ASSERT_TRUE(
                std::equal(shown.begin() + at, shown.begin() + at + count, now.begin() + at));
            // The kernel also brings the shown indices up to date, but only within the row; the
            // bytes before and after must stay as they were.
            ASSERT_TRUE(std::equal(shown.begin(), shown.begin() + at, was.begin()));
            ASSERT_TRUE(
                std::equal(shown.begin() + at + count, shown.end(), was.begin() + at + count));
            if (first < last) {
                EXPECT_EQ(span.first, first) << count << " pixels at " << at;
                EXPECT_EQ(span.last, last) << count << " pixels at " << at;
            } else {
                EXPECT_GE(span.first, span.last) << "nothing changed";
            }
        }
    }
}

HPALETTE RandomPalette(std::mt19937& random)
{
    LOGPALETTE record{0x300, 256, {}};
    for (PALETTEENTRY& e : record.palPalEntry)
        e = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
    return CreatePalette(&record);
}

void MakeBitmap(TBitmap& bitmap, int width, int height, std::mt19937& random)
{
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    bitmap.SetPalette(RandomPalette(random));
    // About three indices in four are 0, so the two bitmaps hold the same index in many places
    // while their palettes differ.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            bitmap.ScanLine(row)[x] = uint8_t(random() % 4 == 0 ? random() : 0);
}

QRect Differences(const QImage& a, const QImage& b)
{
    // Starts as a null rectangle, which uniting leaves out of account, so equal images give a null
    // result.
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
// is drawn again where the picture shows it.
TEST(PaletteExpansion, DrawAfterDrawShowsEachBitmapWholeAndReportsWhatChanged)
{
    std::mt19937 random(7);
    TBitmap layer, other;
    MakeBitmap(layer, 72, 40, random);
    MakeBitmap(other, 40, 24, random);
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::white);
    TCanvas canvas(&picture);

    enum Step {
        kRedraw,
        kChangeSomePixels,
        kChangeNothing,
        kNewPalette,
        kMove,
        kLine,
        kOther
    };
    // Each disturbance is later followed by a step with a few changed pixels, to show that the
    // canvas reports exact areas again afterwards.
    const Step steps[] = {kRedraw, kChangeSomePixels, kChangeSomePixels, kChangeNothing,
        kNewPalette, kChangeSomePixels, kMove, kChangeSomePixels, kLine, kChangeSomePixels, kOther,
        kRedraw, kChangeSomePixels};
    // At -4, -2 the 72 by 40 layer spans columns -4 to 67 and rows -2 to 37, so it covers the 64
    // by 36 picture and is clipped on all four sides. Changes in the clipped part must not show up
    // in the reported area.
    int x = -4, y = -2;
    for (int index = 0; index < int(std::size(steps)); ++index) {
        const Step step = steps[index];
        SCOPED_TRACE(testing::Message() << "step " << index);
        const TBitmap* drawn = &layer;
        bool tight = true;
        switch (step) {
        case kChangeSomePixels:
            for (int k = 0; k < 5; ++k)
                layer.ScanLine(int(random() % 40))[random() % 72] ^= uint8_t(1 + random() % 255);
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
            // The line changes the picture but not the layer's indices. A Draw that compared
            // indices alone would leave the line standing, while the fresh canvas paints over it.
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
        // Copied after the step was applied, so both canvases start from the same pixels, the line
        // included.
        QImage reference = picture.copy();
        const QImage before = reference.copy();
        TCanvas fresh(&reference);
        fresh.Draw(x, y, drawn);
        canvas.Draw(x, y, drawn);
        ASSERT_EQ(picture, reference);
        const QRect changed = Differences(before, picture);
        const QRect area = canvas.ChangedArea();
        if (tight)
            EXPECT_EQ(area, changed);
        else
            EXPECT_TRUE(area.contains(changed) || changed.isEmpty());
    }
}

// Counts and records the paint events of a widget.
class Paints final : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            region += static_cast<QPaintEvent*>(event)->region();
        }
        // Returning false lets the event go on to the widget, so watching does not alter the
        // painting.
        return false;
    }
};

// The picture covers its control, so the toolkit paints nothing beneath it;
// a Draw that changes three rows repaints just those rows.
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
    // Lets the paints caused by showing the form finish before the counters are attached.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(image.Widget()->testAttribute(Qt::WA_OpaquePaintEvent));

    Paints picturePaints(image.Widget()), formPaints(form.Widget());
    // Alters one pixel in each of rows 20, 21 and 22, at columns 25, 26 and 27. Their bounding
    // rectangle is the 3 by 3 square at (25, 20) expected below.
    for (int row = 20; row <= 22; ++row)
        layer.ScanLine(row)[5 + row] ^= 0x55;
    image.Canvas()->Draw(0, 0, &layer);
    QApplication::processEvents();

    EXPECT_EQ(formPaints.count, 0);
    ASSERT_EQ(picturePaints.count, 1);
    EXPECT_EQ(picturePaints.region.boundingRect(), QRect(25, 20, 3, 3));
}

}  // namespace
