// Indexed PNG files: what is saved reads back, through an independent
// decoder (Qt's libpng reader), as exactly the bitmap's indexes and palette.
#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "ximage3/png_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <random>
#include <string>

namespace {

// A bitmap of odd width (its rows padded in memory) filled with random
// indexes, with a palette from colour(i).
template <class Colour> void Fill(TBitmap& bitmap, int width, int height, Colour colour)
{
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    // The seed is fixed, so each run fills the same indexes and a failure can be repeated.
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.ScanLine(y)[x] = static_cast<uint8_t>(random());
    LOGPALETTE record{0x300, 256, {}};
    for (int i = 0; i < 256; ++i)
        record.palPalEntry[i] = colour(i);
    bitmap.SetPalette(CreatePalette(&record));
}

// Compares only the top-left width x height pixels, so the bitmap may be larger than the picture
// in the file. A failed ASSERT leaves this function only; the calling test goes on.
void ExpectSame(const TBitmap& bitmap, int width, int height, const QString& path)
{
    const QImage read(path, "png");
    // A file that could not be read gives a null image of invalid format, so the check stops here
    // before any pixel is asked for.
    ASSERT_EQ(read.format(), QImage::Format_Indexed8);
    ASSERT_EQ(read.size(), QSize(width, height));
    ASSERT_EQ(read.colorCount(), 256);
    const uint32_t* colours = PaletteColours(bitmap.Palette());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(read.color(i), colours[i]) << "palette entry " << i;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(read.pixelIndex(x, y), bitmap.ScanLine(y)[x]) << "(" << x << ", " << y << ")";
}

TEST(PngFile, ReadsBackAsTheIndexesAndThePalette)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        PALETTEENTRY (*colour)(int i);
    };
    const Case cases[] = {
        {"colours",
            [](int i) {
                // The casts wrap modulo 256: entry 37 is red 259 - 256 = 3, green 218, blue 112.
                // The flags byte 9 is no part of the colour and must not change what reads back.
                return PALETTEENTRY{uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3 + 1), 9};
            }},
        // A grey ramp is what a grey-scale PNG would hold: it must stay a palette.
        {"grey ramp",
            [](int i) {
                return PALETTEENTRY{uint8_t(i), uint8_t(i), uint8_t(i), 0};
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        Fill(bitmap, 37, 11, c.colour);
        const QString path = folder.filePath(QString::fromLatin1(c.name) + ".png");
        std::string error;
        ASSERT_TRUE(SaveBitmapAsPng(bitmap, 37, 11, path.toStdString(), error)) << error;
        ExpectSame(bitmap, 37, 11, path);

        // The decoded image does not prove how the file stores its pixels, so the header bytes are
        // checked directly.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // After the 8-byte signature and a 4-byte length, the chunk type is at 12 and its data at
        // 16. Width and height take 8 bytes, which puts the depth at 24 and the colour type at 25.
        // The 13 data bytes and a 4-byte checksum end at 33, where the palette chunk must follow
        // at once.
        EXPECT_EQ(bytes.mid(12, 4), "IHDR");
        EXPECT_EQ(bytes.at(24), 8) << "bits a pixel";
        EXPECT_EQ(bytes.at(25), 3) << "indexed colour";
        // The explicit length is needed because the literal begins with a zero byte. 0x300 is 768,
        // three bytes for each of 256 entries.
        EXPECT_EQ(bytes.mid(33, 8), QByteArray("\0\0\x03\0PLTE", 8)) << "768 palette bytes";
    }
}

TEST(PngFile, SavesTheTopLeftPart)
{
    QTemporaryDir folder;
    TBitmap bitmap;
    // The bitmap is 4 columns wider and 3 rows higher than the part saved, so taking rows from the
    // wrong end or using the wrong row stride would show up as different indexes.
    Fill(bitmap, 24, 10, [](int i) { return PALETTEENTRY{uint8_t(i), 0, uint8_t(~i), 0}; });
    const QString path = folder.filePath("part.png");
    std::string error;
    ASSERT_TRUE(SaveBitmapAsPng(bitmap, 20, 7, path.toStdString(), error)) << error;
    ExpectSame(bitmap, 20, 7, path);
}

TEST(PngFile, AFailedSaveSaysWhyAndLeavesNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken"));
    TBitmap bitmap;
    Fill(bitmap, 8, 2, [](int) { return PALETTEENTRY{}; });
    // Two ways to fail: the parent folder does not exist, or a folder already stands at the target
    // path.
    for (const QString& target :
        {folder.filePath("missing/picture.png"), folder.filePath("taken")}) {
        std::string error;
        EXPECT_FALSE(SaveBitmapAsPng(bitmap, 8, 2, target.toStdString(), error))
            << qPrintable(target);
        EXPECT_NE(error.find(target.toStdString()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // Checked after both attempts: neither may leave a partial file beside the target, and the
    // folder in the way must survive.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList{"taken"});
    EXPECT_TRUE(QDir(folder.filePath("taken")).isEmpty());
}

}  // namespace
