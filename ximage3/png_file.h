// png_file.h - an 8-bit bitmap saved as an indexed PNG file.
//
// The file holds the pixel bytes unchanged as palette indexes (colour type
// 3, 8 bits a pixel, rows from the top of the picture down) and the
// bitmap's palette, all 256 entries, opaque. A palette that happens to be a
// grey ramp is still written as a palette, so a reader gets back exactly
// the indexes and colours that were saved.
//
// The file is written as files/output_file.h writes: under a temporary
// name in the same folder, renamed once it is complete, so that a save that
// fails leaves no file behind and an existing file is only ever replaced by
// a complete one; only what is missing, a regular file or a link to one is
// replaced; "-" is standard output (unless it is a terminal); and the name
// is bytes, as the file system keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TBitmap;

// The whole file of the top-left width x height pixels of bitmap, which
// keeps 1 <= width <= Width() and 1 <= height <= Height().
std::vector<uint8_t> EncodeBitmapAsPng(const TBitmap& bitmap, int width, int height);

// Saves the top-left width x height pixels of bitmap, which keeps 1 <=
// width <= Width() and 1 <= height <= Height(). Returns false with a
// one-line reason in error when the file cannot be written.
bool SaveBitmapAsPng(
    const TBitmap& bitmap, int width, int height, const std::string& fileName, std::string& error);
