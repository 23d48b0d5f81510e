// TXImage3: a fresh component, layer sizing and row tables, palettes made
// from the entry table, font rotation, registration, and the release of
// everything on destruction or on a construction that fails part-way.
#include "platform/registration.h"
#include "tests/support/allocation_counter.h"
#include "ximage3/ximage3.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

namespace {
// Opaque white, alpha included, as QImage::pixel returns it for an RGB32 picture.
constexpr QRgb kWhite = 0xFFFFFFFF;

struct Size {
    int width, height;
};

// A component whose control is the given size, so its picture is too.
std::unique_ptr<TXImage3> ImageOfSize(int width, int height)
{
    // With no owner given, the unique_ptr alone destroys the component.
    auto image = std::make_unique<TXImage3>(nullptr);
    image->SetWidth(width);
    image->SetHeight(height);
    return image;
}

// Smallest rectangle around the pixels that are not white; it stays empty when there are none.
// QRect's bottom() is the last row inside the rectangle, not the one after it.
QRect InkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}
}  // namespace

// ---------------------------------------------------------------------------
TEST(XImage3, FreshComponentHasThreeEmptyLayersAndABlackEntryTable)
{
    // Dirty memory under the object: the members must not rely on a zeroed heap.
    alignas(TXImage3) unsigned char storage[sizeof(TXImage3)];
    std::memset(storage, 0xA5, sizeof storage);
    auto* image = new (storage) TXImage3(nullptr);

    EXPECT_EQ(image->FLayerCount, 3);
    EXPECT_TRUE(image->FPaletteFile.empty());
    const unsigned char* entries = reinterpret_cast<const unsigned char*>(image->FPalEntries);
    // 256 entries of 4 bytes, so the flags are checked as well as the colours.
    EXPECT_TRUE(std::all_of(entries, entries + 1024, [](unsigned char b) { return b == 0; }));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TBitmap* bitmap = image->FBitmaps[i];
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
        EXPECT_EQ(bitmap->Width(), 0);
        EXPECT_EQ(bitmap->Height(), 0);
        EXPECT_NE(bitmap->Palette(), nullptr);
        // A layer of height 0 still has a row table, so the pointer can be tested or passed on
        // before the first resize.
        EXPECT_NE(image->FRowTables[i], nullptr);
        EXPECT_EQ(image->FLogPalettes[i]->palVersion, 0x300);
        EXPECT_EQ(image->FLogPalettes[i]->palNumEntries, 256);
    }
    EXPECT_NE(image->FBitmaps[0], image->FBitmaps[1]);
    // Placement new leaves destruction to the caller; the storage itself is a local array and must
    // not be deleted.
    image->~TXImage3();
}

TEST(XImage3, LayerCountConstructorMakesThatManyLayers)
{
    TXImage3 image(nullptr, 5);
    EXPECT_EQ(image.FLayerCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(image.FBitmaps[i]->PixelFormat(), pf8bit);
}

// ---------------------------------------------------------------------------
TEST(XImage3, ResizeBmpRoundsAndBuildsABottomUpContiguousRowTable)
{
    struct Case {
        Size asked, got;
    };
    // Widths go up to a multiple of 8 and heights to an even number: 505 x 399 becomes 512 x 400.
    // Exact sizes stay as they are, and 0 stays 0 instead of becoming one step.
    const Case cases[] = {
        {{500, 400}, {504, 400}},
        {{504, 400}, {504, 400}},
        {{505, 399}, {512, 400}},
        {{1, 1}, {8, 2}},
        {{8, 1}, {8, 2}},
        {{0, 0}, {0, 0}},
        {{7, 3}, {8, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width << " x " << c.asked.height);
        TXImage3 image(nullptr);
        image.ResizeBmp(1, c.asked.width, c.asked.height);
        TBitmap* bitmap = image.FBitmaps[1];
        ASSERT_EQ(bitmap->Width(), c.got.width);
        ASSERT_EQ(bitmap->Height(), c.got.height);
        EXPECT_EQ(image.FBitmaps[0]->Width(), 0) << "other layers untouched";

        const RowTable rows = image.FRowTables[1];
        ASSERT_NE(rows, nullptr);
        const int h = c.got.height;
        for (int i = 0; i < h; ++i) {
            // Entry 0 is the bottom row, the bitmap's last scan line. Because the width is a
            // multiple of 8 the rows have no padding, so entry i lies i * width bytes after entry
            // 0 and the whole layer can be walked as one run.
            ASSERT_EQ(rows[i], bitmap->ScanLine(h - 1 - i)) << "entry " << i;
            ASSERT_EQ(rows[i], rows[0] + static_cast<ptrdiff_t>(i) * c.got.width) << "entry " << i;
            // New pixel memory shows as the background entry 0.
            ASSERT_TRUE(
                std::all_of(rows[i], rows[i] + c.got.width, [](uint8_t p) { return p == 0; }));
        }
    }
}

TEST(XImage3, ResizeBmpToTheSameSizeKeepsPixelsAndRebuildsTheSameTable)
{
    TXImage3 image(nullptr);
    // The odd request is rounded up, so the later call for 24 x 10 asks for the size the layer
    // already has.
    image.ResizeBmp(0, 21, 9);  // 24 x 10
    std::mt19937 random(7);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 24; ++x)
            image.FRowTables[0][y][x] = static_cast<uint8_t>(random());
    // Copies of the row pointers, since the table may be rebuilt by the second call. Equal
    // pointers afterwards mean the pixel memory did not move.
    const std::vector<uint8_t*> before(image.FRowTables[0], image.FRowTables[0] + 10);
    // Reads all 24 * 10 = 240 pixels through the first row pointer, which relies on the rows being
    // contiguous.
    std::vector<uint8_t> pixels(before[0], before[0] + 240);

    image.ResizeBmp(0, 24, 10);
    const RowTable rows = image.FRowTables[0];
    EXPECT_EQ(std::vector<uint8_t*>(rows, rows + 10), before);
    EXPECT_EQ(std::vector<uint8_t>(rows[0], rows[0] + 240), pixels);
}

// ---------------------------------------------------------------------------
TEST(XImage3, AssignPaletteCopiesColoursWithFlagsZeroAndDrawShowsThem)
{
    auto image = ImageOfSize(16, 16);
    std::mt19937 random(11);
    // The | 1 keeps the source flags from being zero, so the zero flags expected below cannot be a
    // mere copy.
    for (PALETTEENTRY& e : image->FPalEntries)
        e = {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random() | 1)};
    image->FPalEntries[5] = {10, 20, 30, 255};
    // Assigned while the layer is still empty: the palette must outlast the resize that follows.
    image->AssignPalette(0);
    image->ResizeBmp(0, 16, 16);

    const LOGPALETTE* record = image->FLogPalettes[0];
    EXPECT_EQ(record->palVersion, 0x300);
    EXPECT_EQ(record->palNumEntries, 256);
    EXPECT_EQ(record->palPalEntry[5].peRed, 10);
    EXPECT_EQ(record->palPalEntry[5].peGreen, 20);
    EXPECT_EQ(record->palPalEntry[5].peBlue, 30);
    EXPECT_EQ(record->palPalEntry[5].peFlags, 0);

    // Pixel value v at row y (from the bottom), column x: v = 16 y + x.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image->FRowTables[0][y][x] = static_cast<uint8_t>(16 * y + x);
    image->Canvas()->Draw(0, 0, image->FBitmaps[0]);
    const QImage& picture = image->Picture();
    for (int v = 0; v < 256; ++v) {
        const PALETTEENTRY& e = image->FPalEntries[v];
        SCOPED_TRACE(v);
        EXPECT_EQ(record->palPalEntry[v].peFlags, 0);
        // Rows count from the bottom in the table but from the top in the picture. Value 37 was
        // written at column 5, row 2, and so appears at (5, 13).
        EXPECT_EQ(picture.pixel(v % 16, 15 - v / 16), qRgb(e.peRed, e.peGreen, e.peBlue));
    }
}

TEST(XImage3, ColoursFollowTheEntryTableOnlyWhenAssigned)
{
    auto image = ImageOfSize(8, 2);
    // Taken after construction, so the palettes of the component's own layers are already counted.
    const int livePalettes = LivePaletteCount();
    image->FPalEntries[5] = {10, 20, 30, 255};
    for (int layer : {0, 1}) {
        image->ResizeBmp(layer, 8, 2);
        // Column 3 of the bottom row, which in a picture two rows high is pixel (3, 1).
        image->FRowTables[layer][0][3] = 5;
    }
    image->AssignPalette(0);
    image->FPalEntries[5] = {200, 100, 50, 0};  // not assigned yet

    // Each draw covers the whole 8 x 2 picture, so the pixel read belongs to the layer just drawn.
    auto shownColour = [&](int layer) {
        image->Canvas()->Draw(0, 0, image->FBitmaps[layer]);
        return image->Picture().pixel(3, 1);
    };
    EXPECT_EQ(shownColour(0), qRgb(10, 20, 30));
    EXPECT_EQ(shownColour(1), qRgb(0, 0, 0)) << "a layer never assigned is black";

    image->AssignPalette(0);
    // The index in the layer is not written again; only the palette it is looked up in has
    // changed.
    EXPECT_EQ(shownColour(0), qRgb(200, 100, 50)) << "pixels survive a palette change";
    EXPECT_EQ(LivePaletteCount(), livePalettes) << "the old palette is released";
}

// ---------------------------------------------------------------------------
TEST(XImage3, SetFontAngleChangesOnlyEscapementOrientationAndPrecision)
{
    TXImage3 image(nullptr);
    QImage picture(120, 120, QImage::Format_RGB32);
    TCanvas canvas(&picture);
    canvas.Font.SetName("DejaVu Sans");
    canvas.Font.SetHeight(-16);
    // Styles other than the default, so that a font rebuilt without them would fail the comparison
    // below.
    canvas.Font.SetStyle(fsItalic | fsUnderline);
    canvas.Brush.Style = bsClear;
    (void)canvas.Font.Handle();  // made when first asked for
    // The count includes the handle just made. It must be the same after each change of angle, so
    // a new font has to replace the old one, not join it.
    const int liveFonts = LiveFontCount();

    struct Case {
        int angle;
        bool taller;  // the ink's bounds are taller than wide
    };
    // Angles are in tenths of a degree, so 900 is a quarter turn. The 0 case comes second and
    // starts from the rotated font, which shows that the angle is set outright and not added to
    // the last one.
    for (const Case c : {Case{900, true}, Case{0, false}}) {
        SCOPED_TRACE(c.angle);
        LOGFONT before;
        ASSERT_EQ(GetObject(canvas.Font.Handle(), sizeof before, &before), int(sizeof before));
        image.SetFontAngle(&canvas, c.angle);
        LOGFONT after;
        ASSERT_EQ(GetObject(canvas.Font.Handle(), sizeof after, &after), int(sizeof after));
        EXPECT_EQ(after.lfEscapement, c.angle);
        EXPECT_EQ(after.lfOrientation, c.angle);
        EXPECT_EQ(after.lfOutPrecision, OUT_TT_ONLY_PRECIS);
        // The three fields allowed to change are put back to their old values, so one comparison
        // of the whole record covers the rest.
        after.lfEscapement = before.lfEscapement;
        after.lfOrientation = before.lfOrientation;
        after.lfOutPrecision = before.lfOutPrecision;
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "no other byte changes";
        EXPECT_EQ(LiveFontCount(), liveFonts);

        // Wipes the text of the case before, whose ink would otherwise widen the bounds.
        picture.fill(kWhite);
        canvas.TextOut(20, 100, "HHHHH");
        const QRect ink = InkBounds(picture);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_EQ(ink.height() > ink.width(), c.taller) << ink.width() << " x " << ink.height();
        if (c.taller) {
            // y grows downwards and the text starts at y = 100. Turned the other way it would run
            // far below that; one pixel is allowed for the edge of the glyphs.
            EXPECT_LE(ink.bottom(), 101) << "the text runs upwards from its start";
        }
    }
}

// ---------------------------------------------------------------------------
TEST(XImage3, RegisterPlacesTheClassOnTheSamplesPage)
{
    Register();
    const std::vector<TComponentClass> page = RegisteredComponents("Samples");
    const auto it = std::find_if(page.begin(), page.end(),
        [](const TComponentClass& c) { return std::strcmp(c.ClassName, "TXImage3") == 0; });
    ASSERT_NE(it, page.end());
    TComponent owner(nullptr);
    // The cast fails unless the registered factory really makes a TXImage3. The new component
    // belongs to the owner, so it is not deleted here.
    auto* made = dynamic_cast<TXImage3*>(it->Create(&owner));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->FLayerCount, 3);
    EXPECT_EQ(made->Owner(), &owner);
}

// ---------------------------------------------------------------------------
TEST(XImage3, DestructionReleasesEveryBitmapAndPalette)
{
    const int livePalettes = LivePaletteCount();
    {
        TComponent owner(nullptr);
        auto* image = new TXImage3(&owner, 4);
        EXPECT_EQ(LivePaletteCount(), livePalettes + 4) << "one palette per layer bitmap";
        image->AssignPalette(2);
        image->ResizeBmp(2, 50, 40);
        // Assigning replaces the layer's palette and resizing keeps one, so the total does not
        // move.
        EXPECT_EQ(LivePaletteCount(), livePalettes + 4);
    }  // the owner destroys the component
    EXPECT_EQ(LivePaletteCount(), livePalettes);
}

// Fails each allocation of the layers in turn, one construction per position, and checks that
// nothing stays allocated and no palette stays alive.
TEST(XImage3, AConstructionThatFailsPartWayReleasesWhatItHadMade)
{
    // Without this warm-up, blocks the platform keeps after first use would raise the counts and
    // look like leaks.
    delete new TXImage3(nullptr);  // first-use allocations of the platform
    delete new TImage(nullptr);

    // Allocations of the image control alone, then of the whole component:
    // every one in between belongs to the layers and is made to fail in turn.
    allocation_counter::Start();
    delete new TImage(nullptr);
    const long base = allocation_counter::NewCalls();
    allocation_counter::Start();
    delete new TXImage3(nullptr);
    const long total = allocation_counter::NewCalls();
    allocation_counter::Stop();
    // With equal counts the loop below would not run once and the test would pass without checking
    // anything.
    ASSERT_GT(total, base);

    const int livePalettes = LivePaletteCount();
    // If the control alone made 10 allocations and the component 25, failAt would run from 10 to
    // 24, giving 15 constructions.
    for (long failAt = base; failAt < total; ++failAt) {
        SCOPED_TRACE(failAt);
        allocation_counter::Start(failAt);
        bool threw = false;
        try {
            // When a constructor throws, the language destroys the finished bases and members and
            // frees the object's memory, but the class's own destructor does not run. Whatever the
            // layers hold must therefore be released on the way out of the constructor.
            delete new TXImage3(nullptr);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        // Counting stops before the checks, since the test framework may allocate memory of its
        // own.
        allocation_counter::Stop();
        // Fails if the component swallowed the failed allocation and went on half built.
        EXPECT_TRUE(threw);
        EXPECT_EQ(allocation_counter::LiveBlocks(), 0) << "allocations left behind";
        EXPECT_EQ(LivePaletteCount(), livePalettes);
    }
}
