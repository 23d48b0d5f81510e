// TBitmap's pixel layout and the ownership of palette and font handles.
#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Entry 1 takes the given red and the other entries stay black, so a test can tell two palettes
// apart by that entry. The caller must pass the handle on to an owner, as the tests do with
// SetPalette.
HPALETTE MakePalette(uint8_t red)
{
    LOGPALETTE record{};
    record.palVersion = 0x300;
    record.palNumEntries = 256;
    record.palPalEntry[1] = {red, 2, 3, 0};
    return CreatePalette(&record);
}
}  // namespace

TEST(Bitmap, RowsAreStoredBottomUpInOneBlockRoundedToFourBytes)
{
    // Widths 4 and 8 already fill whole groups of four bytes; 5 and 13 need padding, to 8 and 16
    // bytes.
    for (int width : {4, 5, 8, 13}) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf8bit);
        bitmap.SetWidth(width);
        bitmap.SetHeight(3);
        const int stride = (width + 3) & ~3;
        EXPECT_EQ(bitmap.RowBytes(), stride);
        // The top row lies last in memory, each row directly above the next.
        EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(2), stride) << width;
        EXPECT_EQ(bitmap.ScanLine(0) - bitmap.ScanLine(1), stride) << width;
    }
}

TEST(Bitmap, NewSizeRecreatesZeroedPixelsAndSameSizeKeepsThem)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetWidth(8);
    bitmap.SetHeight(4);
    // Row 3 is the bottom row and so the lowest address: one run of 32 bytes from there fills all
    // four rows. Starting at ScanLine(0) would run past the end of the pixels.
    std::memset(bitmap.ScanLine(3), 0x5A, 8 * 4);

    bitmap.SetWidth(8);
    bitmap.SetHeight(4);
    EXPECT_EQ(bitmap.ScanLine(0)[7], 0x5A) << "setting the current size again changes nothing";

    // A real change of size clears the old rows as well as the two new ones, so the pixels must be
    // written again after it.
    bitmap.SetHeight(6);
    ASSERT_EQ(bitmap.Height(), 6);
    for (int row = 0; row < 6; ++row)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(bitmap.ScanLine(row)[x], 0) << row << "," << x;
}

TEST(Bitmap, PaletteChangeKeepsPixelMemoryAndValues)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetWidth(8);
    bitmap.SetHeight(2);
    // The address is kept to show that pixels hold palette indexes: a new palette changes colours,
    // not bytes.
    uint8_t* bottom = bitmap.ScanLine(1);
    bottom[3] = 77;
    bitmap.SetPalette(MakePalette(9));
    EXPECT_EQ(bitmap.ScanLine(1), bottom);
    EXPECT_EQ(bottom[3], 77);
}

TEST(Handles, BitmapOwnsItsPaletteAndReleasesTheOneItReplaces)
{
    const int before = LivePaletteCount();
    {
        TBitmap bitmap;
        bitmap.SetPalette(MakePalette(1));
        EXPECT_EQ(LivePaletteCount(), before + 1);
        bitmap.SetPalette(MakePalette(2));
        EXPECT_EQ(LivePaletteCount(), before + 1) << "the replaced palette was released";
        // Entry 1 of the second palette, {2, 2, 3}, reads as opaque 0xAARRGGBB.
        EXPECT_EQ(PaletteColours(bitmap.Palette())[1], 0xFF020203u);
    }
    EXPECT_EQ(LivePaletteCount(), before) << "the last palette goes with the bitmap";
}

TEST(Handles, FontMakesItsHandleWhenAskedAndOwnsIt)
{
    const int before = LiveFontCount();
    {
        TFont font;
        font.SetName("Sans");
        font.SetHeight(-20);
        font.SetStyle(fsBold | fsItalic);
        EXPECT_EQ(LiveFontCount(), before) << "a description alone makes no handle";
        EXPECT_EQ(font.Height(), -20);

        const HFONT handle = font.Handle();
        EXPECT_EQ(LiveFontCount(), before + 1);
        EXPECT_EQ(font.Handle(), handle) << "kept while the font stays as it is";
        LOGFONT lf{};
        ASSERT_EQ(GetObject(handle, sizeof lf, &lf), int(sizeof lf));
        EXPECT_EQ(lf.lfHeight, -20);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_EQ(lf.lfItalic, 1);
        EXPECT_STREQ(lf.lfFaceName, "Sans");

        // Escapement counts tenths of a degree, so 900 is a quarter turn. SetHandle hands the new
        // font over, so the test does not delete it.
        lf.lfEscapement = 900;
        font.SetHandle(CreateFontIndirect(&lf));
        EXPECT_EQ(LiveFontCount(), before + 1) << "the previous handle was released";
        EXPECT_EQ(font.Escapement(), 900) << "an adopted handle's description is the font's";

        // Only the handle goes; the description stays, so the next Handle() builds a font with the
        // new height and the adopted name and escapement.
        font.SetHeight(-12);
        EXPECT_EQ(LiveFontCount(), before) << "a change releases the handle";
        ASSERT_EQ(GetObject(font.Handle(), sizeof lf, &lf), int(sizeof lf));
        EXPECT_EQ(lf.lfHeight, -12);
        EXPECT_EQ(lf.lfEscapement, 900);
        EXPECT_STREQ(lf.lfFaceName, "Sans");
    }
    EXPECT_EQ(LiveFontCount(), before);
}

TEST(Handles, GetObjectRefusesSmallBuffersAndNullHandles)
{
    TFont font;
    LOGFONT lf{};
    EXPECT_EQ(GetObject(font.Handle(), sizeof lf - 1, &lf), 0);
    EXPECT_EQ(GetObject(nullptr, sizeof lf, &lf), 0);
}
