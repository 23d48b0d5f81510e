// png_file.cpp - the PNG chunks written by hand (so that colour type and
// palette are exactly ours), the image data deflated by Qt's zlib, and the
// file committed through QSaveFile.
#include "ximage3/png_file.h"

#include "platform/bitmap.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <array>
#include <cassert>
#include <cstdint>

namespace {

constexpr int kPaletteEntries = 256;
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kIndexedColour = 3;
constexpr char kNoFilter = 0;
// qCompress puts the uncompressed length in front of the zlib stream.
constexpr qsizetype kQCompressPrefix = 4;

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc32(const QByteArray& bytes)
{
    uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = kCrcTable[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void AppendBigEndian(QByteArray& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Length, type, data, and the CRC of type and data.
void AppendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    QByteArray typed(type);
    typed.append(data);
    out.append(typed);
    AppendBigEndian(out, Crc32(typed));
}

QByteArray Header(int width, int height)
{
    QByteArray header;
    AppendBigEndian(header, static_cast<uint32_t>(width));
    AppendBigEndian(header, static_cast<uint32_t>(height));
    header.append(static_cast<char>(kBitDepth));
    header.append(static_cast<char>(kIndexedColour));
    header.append(3, '\0');  // deflate, adaptive filtering, no interlace
    return header;
}

// A bitmap without a palette shows black, and is saved so.
QByteArray Palette(const TBitmap& bitmap)
{
    QByteArray palette(3 * kPaletteEntries, '\0');
    if (!bitmap.Palette())
        return palette;
    const uint32_t* colours = PaletteColours(bitmap.Palette());
    for (int i = 0; i < kPaletteEntries; ++i) {
        palette[3 * i] = static_cast<char>((colours[i] >> 16) & 0xFF);
        palette[3 * i + 1] = static_cast<char>((colours[i] >> 8) & 0xFF);
        palette[3 * i + 2] = static_cast<char>(colours[i] & 0xFF);
    }
    return palette;
}

// Every row unfiltered, top row first.
QByteArray ImageData(const TBitmap& bitmap, int width, int height)
{
    QByteArray rows;
    rows.reserve(static_cast<qsizetype>(width + 1) * height);
    for (int y = 0; y < height; ++y) {
        rows.append(kNoFilter);
        rows.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), width);
    }
    return qCompress(rows, 9).mid(kQCompressPrefix);
}

QByteArray PngBytes(const TBitmap& bitmap, int width, int height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", Header(width, height));
    AppendChunk(png, "PLTE", Palette(bitmap));
    AppendChunk(png, "IDAT", ImageData(bitmap, width, height));
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace

bool SaveBitmapAsPng(
    const TBitmap& bitmap, int width, int height, const std::string& fileName, std::string& error)
{
    assert(bitmap.PixelFormat() == pf8bit);
    assert(width >= 1 && width <= bitmap.Width() && height >= 1 && height <= bitmap.Height());
    const QString name = QString::fromStdString(fileName);
    QSaveFile file(name);
    const QByteArray png = PngBytes(bitmap, width, height);
    if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit())
        return true;
    error = "cannot write '" + fileName + "': " + file.errorString().toStdString();
    return false;  // QSaveFile removes its temporary file
}
