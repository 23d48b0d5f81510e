// ximage3.h - TXImage3: an image control with off-screen 8-bit drawing layers.
//
// Each layer is an 8-bit palette bitmap with a 256-colour palette of its
// own and a row table through which the raster routines reach its pixels
// (coordinates as in raster.h). One palette entry table, FPalEntries, is the
// colour source of every layer's palette, taken over only when AssignPalette
// is called for the layer.
//
// The control paints exactly as a TImage: it never shows a layer by
// itself. A caller shows a layer by drawing its bitmap on the Canvas.
//
// Memory order: a layer's pixel block holds the bottom row first, the top row last.
// FBitmaps[layer]->ScanLine(0) is the TOP row, the last in memory, while FRowTables[layer][i]
// is row i from the BOTTOM, ScanLine(height - 1 - i): the row table runs with memory.
//
// Order of use: write FPalEntries, AssignPalette(layer), ResizeBmp(layer,
// w, h), then draw through FRowTables[layer]. A row table stays valid until
// the layer is resized again; a palette change keeps the pixels in place.
//
// Contract: layer indexes lie in 0 .. FLayerCount - 1 and sizes are at
// least 0; nothing checks them.
#pragma once

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/gdi.h"
#include "platform/image.h"
#include "ximage3/raster.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class TXImage3 : public TImage {
public:
    // The constructor the form's stored layout uses: three layers.
    explicit TXImage3(TComponent* owner);
    TXImage3(TComponent* owner, int layerCount);
    ~TXImage3() override;

    // Sizes the layer to width rounded up to a multiple of 8 and height
    // rounded up to an even number, and rebuilds its row table.
    void ResizeBmp(int layer, int width, int height);
    // Makes the layer's palette from FPalEntries (flags bytes ignored).
    void AssignPalette(int layer);
    // Asks for a palette file and reads its first 1024 bytes into
    // FPalEntries; the layers keep their colours until AssignPalette.
    // Returns whether a file was chosen (readable or not).
    bool LoadPalette();
    // Turns the canvas's font to angle tenths of a degree (counter-clockwise)
    // and makes it TrueType-only.
    void SetFontAngle(TCanvas* canvas, int angle);

    // Public data, read and written directly by the main window.
    int32_t FLayerCount = 0;
    std::string FPaletteFile;
    TBitmap** FBitmaps = nullptr;
    LOGPALETTE** FLogPalettes = nullptr;
    RowTable* FRowTables = nullptr;
    PALETTEENTRY FPalEntries[256] = {};

private:
    void CreateLayer(int layer);
    void ReleaseLayers();
};

// Reads a palette file into the 256 entries of table as LoadPalette reads
// it: the file's first n <= 1024 bytes replace bytes 0 .. n - 1 of the
// table and the rest keep their values. Returns n, or nothing (and changes
// nothing) when the name is not a regular file that can be opened.
std::optional<size_t> ReadPaletteFile(const std::string& name, PALETTEENTRY* table);

// Places TXImage3 on the "Samples" page of the design environment's
// component palette. The running program never calls it.
void Register();
