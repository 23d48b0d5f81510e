/*
 * Keeps one block of pixel bytes in step with a width and height, with a palette handle held
 * beside it. The setters return early when nothing changes; other size and format changes go
 * through Recreate, which drops the old picture, so addresses from ScanLine must then be taken
 * again. While either side is zero there is no block.
 */
#include "platform/bitmap.h"

#include "platform/exception.h"

#include <cassert>
#include <new>

TBitmap::TBitmap() = default;

TBitmap::~TBitmap()
{
    DeleteObject(FPalette);
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == FPixelFormat)
        return;
    FPixelFormat = format;
    Recreate(FWidth, FHeight);
}

void TBitmap::SetWidth(int width)
{
    if (width != FWidth)
        Recreate(width, FHeight);
}

void TBitmap::SetHeight(int height)
{
    if (height != FHeight)
        Recreate(FWidth, height);
}

uint8_t* TBitmap::ScanLine(int row)
{
    assert(row >= 0 && row < FHeight);
    // Rows are stored bottom-up: the top row is the last one in memory.
    return FPixels.get() + static_cast<size_t>(FHeight - 1 - row) * RowBytes();
}

const uint8_t* TBitmap::ScanLine(int row) const
{
    return const_cast<TBitmap*>(this)->ScanLine(row);
}

void TBitmap::SetPalette(HPALETTE palette)
{
    if (palette == FPalette)
        return;
    DeleteObject(FPalette);
    FPalette = palette;
}

void TBitmap::Recreate(int width, int height)
{
    assert(width >= 0 && height >= 0);
    const size_t bytes = static_cast<size_t>((width + 3) & ~3) * static_cast<size_t>(height);
    // Allocated before the members change, so a throw leaves the old block and size matching.
    std::unique_ptr<uint8_t[]> pixels;
    if (bytes > 0) {
        pixels.reset(new (std::nothrow) uint8_t[bytes]());
        if (!pixels)
            throw EOutOfResources("Out of system resources");
    }
    FPixels = std::move(pixels);
    FWidth = width;
    FHeight = height;
}
