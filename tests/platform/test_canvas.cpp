// TCanvas on a small picture: the line rule, text placement, the brush and
// Draw through a palette.
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

namespace {
// Format_RGB32 pixels read back with alpha 0xFF, so the constants need it too or no comparison
// would match.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// A white picture on which ink means any pixel that is no longer white; white drawing would go
// unnoticed. The canvas gets a pointer to the image, so the tests declare the picture first and it
// outlives the canvas.
struct Picture {
    explicit Picture(int width = 40, int height = 30) : image(width, height, QImage::Format_RGB32)
    {
        image.fill(kWhite);
    }
    // Pixels that are not white.
    QRect InkBounds() const
    {
        // Starts null and grows by one pixel at a time, so a picture without ink gives an empty
        // rectangle.
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }
    int InkCount() const
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) != kWhite;
        return count;
    }
    QImage image;
};

// Blue falls as red and green rise, so each index has its own colour and swapped channels would
// show: index 16 is (16, 16, 239). No entry is white, which keeps drawn pixels apart from the
// background.
HPALETTE GreyRamp()
{
    LOGPALETTE record{};
    record.palVersion = 0x300;
    record.palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        record.palPalEntry[i] = {uint8_t(i), uint8_t(i), uint8_t(255 - i), 0};
    return CreatePalette(&record);
}
}  // namespace

TEST(Canvas, LineToExcludesItsEndPointAndMovesThePen)
{
    struct Case {
        QPoint from, to;
        int pixels;
    };
    // The count is the number of steps along the longer axis: 15 - 5 = 10 for the vertical line, 9
    // - 2 = 7 for the diagonal.
    const Case cases[] = {
        {{10, 5}, {10, 15}, 10},  // vertical
        {{2, 3}, {12, 3}, 10},    // horizontal
        {{12, 3}, {2, 3}, 10},    // backwards
        {{2, 2}, {9, 9}, 7},      // diagonal
    };
    for (const Case& c : cases) {
        Picture picture;
        TCanvas canvas(&picture.image);
        canvas.MoveTo(c.from.x(), c.from.y());
        canvas.LineTo(c.to.x(), c.to.y());
        EXPECT_EQ(picture.InkCount(), c.pixels) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(picture.image.pixel(c.from), kBlack) << "the start point is drawn";
        EXPECT_EQ(picture.image.pixel(c.to), kWhite) << "the end point is not";
        // The pen rests on the undrawn end point, so a following LineTo begins there and draws it.
        EXPECT_EQ(canvas.PenPos(), c.to);
    }
}

TEST(Canvas, ConsecutiveLinesShareTheirVertexOnce)
{
    Picture picture;
    TCanvas canvas(&picture.image);
    canvas.MoveTo(5, 5);
    canvas.LineTo(15, 5);
    canvas.LineTo(15, 15);
    EXPECT_EQ(picture.image.pixel(15, 5), kBlack);
    EXPECT_EQ(picture.image.pixel(15, 15), kWhite);
    // The first line covers x 5 to 14 and the second y 5 to 14, ten pixels each; the corner
    // belongs to the second alone.
    EXPECT_EQ(picture.InkCount(), 20);
}

TEST(Canvas, OnChangeFollowsEveryDrawingOperation)
{
    Picture picture;
    TCanvas canvas(&picture.image);
    int changes = 0;
    canvas.OnChange = [&](TObject*) { ++changes; };
    canvas.MoveTo(1, 1);
    canvas.LineTo(5, 1);
    canvas.TextOut(1, 5, "A");
    EXPECT_EQ(changes, 2) << "MoveTo draws nothing";
}

TEST(Canvas, TextOutPutsTheCellsTopLeftCornerAtThePoint)
{
    Picture picture(80, 40);
    TCanvas canvas(&picture.image);
    // With a clear brush only the letters are ink, so InkBounds measures them and not the
    // background of the cell.
    canvas.Brush.Style = bsClear;
    canvas.Font.SetName("DejaVu Sans");
    canvas.Font.SetHeight(-11);
    canvas.Font.Color = clBlack;
    canvas.TextOut(20, 10, "+3.5");
    const QRect ink = picture.InkBounds();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 20);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 10 + 16);
    EXPECT_LE(ink.left(), 22) << "text starts at the point, not after it";
}

TEST(Canvas, SolidBrushFillsTheTextCellAndClearBrushDoesNot)
{
    for (TBrushStyle style : {bsSolid, bsClear}) {
        Picture picture(80, 40);
        TCanvas canvas(&picture.image);
        canvas.Brush.Style = style;
        canvas.Brush.Color = TColor(0x0000FF);  // red in 0x00BBGGRR
        canvas.TextOut(10, 10, "Ab");
        // The cell's corner pixel lies clear of the letters, so its colour tells whether the
        // background was filled.
        const bool filled = picture.image.pixel(10, 10) == qRgb(255, 0, 0);
        EXPECT_EQ(filled, style == bsSolid) << style;
        EXPECT_EQ(picture.image.pixel(9, 9), kWhite) << "nothing outside the cell";
    }
}

TEST(Canvas, EscapementOf900RunsTextUpwards)
{
    Picture flat(120, 120), turned(120, 120);
    for (Picture* picture : {&flat, &turned}) {
        TCanvas canvas(&picture->image);
        canvas.Brush.Style = bsClear;
        canvas.Font.SetName("DejaVu Sans");
        canvas.Font.SetHeight(-14);
        if (picture == &turned) {
            // The description is read after name and height are set, so the turned font differs
            // from the flat one in its angle alone.
            LOGFONT lf{};
            GetObject(canvas.Font.Handle(), sizeof lf, &lf);
            lf.lfEscapement = lf.lfOrientation = 900;
            canvas.Font.SetHandle(CreateFontIndirect(&lf));
        }
        canvas.TextOut(60, 60, "MMMMMM");
    }
    const QRect a = flat.InkBounds(), b = turned.InkBounds();
    EXPECT_GT(a.width(), 2 * a.height());
    EXPECT_GT(b.height(), 2 * b.width()) << "turned text is tall and narrow";
    EXPECT_LE(b.bottom(), 60) << "and runs up from the point";
}

TEST(Canvas, TextFollowsAFontChangedAfterTheCanvasWroteWithIt)
{
    auto setUp = [](TFont& font) {
        font.SetName("DejaVu Sans");
        font.SetHeight(-11);
        font.Color = clBlack;
    };
    using Change = void (*)(TFont&);
    // Two changes go through setters and one through an adopted handle. The lambdas capture
    // nothing, so they convert to plain function pointers.
    const Change changes[] = {
        [](TFont& font) { font.SetHeight(-17); },
        [](TFont& font) { font.SetStyle(fsBold); },
        [](TFont& font) {
            LOGFONT lf = font.Description();
            lf.lfEscapement = 900;
            font.SetHandle(CreateFontIndirect(&lf));
        },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        Picture used(80, 80), fresh(80, 80);
        TCanvas usedCanvas(&used.image);
        setUp(usedCanvas.Font);
        // This first text makes the canvas use the old font; without it, anything it kept from
        // that font could not show up in the second.
        usedCanvas.TextOut(10, 40, "Mm");
        // The copy shares its pixels until the fill below detaches them, so it keeps the old text
        // while both pictures start the next one white.
        const QImage before = used.image;
        used.image.fill(kWhite);
        changes[i](usedCanvas.Font);
        usedCanvas.TextOut(10, 40, "Mm");

        TCanvas freshCanvas(&fresh.image);
        setUp(freshCanvas.Font);
        changes[i](freshCanvas.Font);
        freshCanvas.TextOut(10, 40, "Mm");
        // If the change made no visible difference, the comparison below would pass even with the
        // old font.
        EXPECT_NE(fresh.image, before) << "the change shows";
        EXPECT_EQ(used.image, fresh.image);
    }
}

TEST(Canvas, DrawCopiesThroughThePaletteClippedToThePicture)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetWidth(8);
    bitmap.SetHeight(4);
    bitmap.SetPalette(GreyRamp());
    // Values run from 0 to 55 without repeats, so a shifted or flipped row shows: row 2, x 3 holds
    // 35, drawn as (35, 35, 220).
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 8; ++x)
            bitmap.ScanLine(row)[x] = uint8_t(row * 16 + x);
    auto expected = [](int row, int x) {
        int v = row * 16 + x;
        return qRgb(v, v, 255 - v);
    };

    struct Case {
        int x, y;
    };
    // The bitmap fits whole at (0, 0), loses its last column at (3, 2) and its left and top edges
    // at (-3, -1). At (7, 8) just 3 x 2 pixels remain.
    for (const Case c : {Case{0, 0}, Case{3, 2}, Case{-3, -1}, Case{7, 8}}) {
        Picture picture(10, 10);
        TCanvas canvas(&picture.image);
        canvas.Draw(c.x, c.y, &bitmap);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // Maps a picture pixel back to the bitmap: drawn at (-3, -1), picture pixel (0, 0)
                // is column 3 of row 1, index 19. Pixels that map outside must still be white.
                const int bx = x - c.x, by = y - c.y;
                const bool inside = bx >= 0 && bx < 8 && by >= 0 && by < 4;
                ASSERT_EQ(picture.image.pixel(x, y), inside ? expected(by, bx) : kWhite)
                    << "draw at " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
    }
}

TEST(Canvas, DrawOfABitmapWithoutPaletteShowsBlack)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetWidth(4);
    bitmap.SetHeight(2);
    // A high index on a white picture shows that Draw still paints when there is no palette, and
    // that the index itself does not come through as a shade.
    bitmap.ScanLine(0)[0] = 200;
    Picture picture(4, 2);
    TCanvas canvas(&picture.image);
    canvas.Draw(0, 0, &bitmap);
    EXPECT_EQ(picture.image.pixel(0, 0), kBlack);
}
