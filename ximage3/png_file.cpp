// png_file.cpp - the PNG chunks written by hand (so that colour type and
// palette are exactly ours), the image data deflated and every chunk's CRC
// computed by zlib, and the file written by the careful writer
// (files/output_file.h).
#include "ximage3/png_file.h"

#include "files/output_file.h"
#include "platform/bitmap.h"

#include <zlib.h>

#include <cassert>
#include <cstdint>
#include <string_view>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kPaletteEntries = 256;
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kIndexedColour = 3;
constexpr uint8_t kNoFilter = 0;
constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";

void AppendBigEndian(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

// Length, type, data, and the CRC of type and data.
void AppendChunk(Bytes& out, std::string_view type, const Bytes& data)
{
    assert(type.size() == 4);
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    AppendBigEndian(out, static_cast<uint32_t>(crc));
}

Bytes Header(int width, int height)
{
    Bytes header;
    AppendBigEndian(header, static_cast<uint32_t>(width));
    AppendBigEndian(header, static_cast<uint32_t>(height));
    header.push_back(kBitDepth);
    header.push_back(kIndexedColour);
    header.insert(header.end(), 3, 0);  // deflate, adaptive filtering, no interlace
    return header;
}

// A bitmap without a palette shows black, and is saved so.
Bytes Palette(const TBitmap& bitmap)
{
    Bytes palette(3 * kPaletteEntries, 0);
    if (!bitmap.Palette())
        return palette;
    const uint32_t* colours = PaletteColours(bitmap.Palette());
    for (size_t i = 0; i < kPaletteEntries; ++i) {
        palette[3 * i] = static_cast<uint8_t>((colours[i] >> 16) & 0xFF);
        palette[3 * i + 1] = static_cast<uint8_t>((colours[i] >> 8) & 0xFF);
        palette[3 * i + 2] = static_cast<uint8_t>(colours[i] & 0xFF);
    }
    return palette;
}

// Every row unfiltered, top row first, as one zlib stream.
Bytes ImageData(const TBitmap& bitmap, int width, int height)
{
    Bytes rows;
    rows.reserve(static_cast<size_t>(width + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = bitmap.ScanLine(y);
        rows.push_back(kNoFilter);
        rows.insert(rows.end(), line, line + width);
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes deflated(size);
    [[maybe_unused]] const int status = compress2(
        deflated.data(), &size, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION);
    // Only a lack of memory can fail with a buffer of compressBound's size,
    // and that raises std::bad_alloc before zlib is reached.
    assert(status == Z_OK);
    deflated.resize(size);
    return deflated;
}

}  // namespace

std::vector<uint8_t> EncodeBitmapAsPng(const TBitmap& bitmap, int width, int height)
{
    assert(bitmap.PixelFormat() == pf8bit);
    assert(width >= 1 && width <= bitmap.Width() && height >= 1 && height <= bitmap.Height());
    Bytes png(kSignature.begin(), kSignature.end());
    AppendChunk(png, "IHDR", Header(width, height));
    AppendChunk(png, "PLTE", Palette(bitmap));
    AppendChunk(png, "IDAT", ImageData(bitmap, width, height));
    AppendChunk(png, "IEND", {});
    return png;
}

bool SaveBitmapAsPng(
    const TBitmap& bitmap, int width, int height, const std::string& fileName, std::string& error)
{
    return WriteFileReplacing(fileName, EncodeBitmapAsPng(bitmap, width, height), error);
}
