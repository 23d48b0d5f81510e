// bitmap.h - TBitmap: an off-screen picture with an 8-bit indexed pixel block.
//
// Layout of the pixel memory (pf8bit): one contiguous block, the bottom row
// of the picture first, each row directly after the one below it and
// rounded up to a multiple of 4 bytes. ScanLine(0) is the TOP row.
//
// Sizing: a new width or height re-creates the block filled with index 0;
// setting the current width or height again changes nothing. Replacing the
// palette leaves the pixel memory and its values where they are, so
// addresses taken from ScanLine stay valid across a palette change.
//
// The bitmap owns the palette handle it holds: it releases the previous one
// when given a new one, and its last one when destroyed.
#pragma once

#include "platform/component.h"
#include "platform/gdi.h"

#include <cstdint>
#include <memory>

// Every bitmap of this layer stores one byte per pixel; pfDevice is only the
// format a new bitmap reports until it is given pf8bit.
enum TPixelFormat {
    pfDevice,
    pf8bit
};

class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;

    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat format);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetWidth(int width);
    void SetHeight(int height);

    // Bytes from one row to the next: the width rounded up to 4.
    int RowBytes() const { return (FWidth + 3) & ~3; }
    // Row 0 is the top row of the picture. Callers keep 0 <= row < Height().
    uint8_t* ScanLine(int row);
    const uint8_t* ScanLine(int row) const;

    HPALETTE Palette() const { return FPalette; }
    void SetPalette(HPALETTE palette);

private:
    void Recreate(int width, int height);

    TPixelFormat FPixelFormat = pfDevice;
    int FWidth = 0;
    int FHeight = 0;
    std::unique_ptr<uint8_t[]> FPixels;
    HPALETTE FPalette = nullptr;
};
