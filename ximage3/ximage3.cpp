// ximage3.cpp - TXImage3: construction and destruction of the layers, their
// sizing and palettes, font rotation and design-time registration.
//
// Ownership: the component owns the three per-layer arrays, and in them
// every layer's bitmap, palette record and row table. A layer's palette
// handle belongs to its bitmap, which releases it; the component never
// releases a palette handle itself.
#include "ximage3/ximage3.h"

#include "platform/registration.h"

#include <cassert>

namespace {
constexpr int kDefaultLayerCount = 3;
// Room for the row table a layer has before it is first sized; nothing may
// draw through it.
constexpr int kPlaceholderRows = 8;
constexpr uint16_t kLogPaletteVersion = 0x300;
constexpr uint16_t kPaletteSize = 256;

int RoundUpToMultipleOf8(int n)
{
    return (n + 7) & ~7;
}
int RoundUpToEven(int n)
{
    return (n + 1) & ~1;
}
}  // namespace

TXImage3::TXImage3(TComponent* owner) : TXImage3(owner, kDefaultLayerCount)
{
}

// Every member is already zero here (default member initialisers), so the
// release routine can tell at any point what has been allocated: each
// allocation is stored in its slot as soon as it exists. A construction
// that fails part-way (out of memory, a bitmap the platform cannot make)
// therefore releases exactly what it had made before the exception goes on;
// the destructor would not run for a half-built object.
TXImage3::TXImage3(TComponent* owner, int layerCount) : TImage(owner)
{
    assert(layerCount >= 1);
    FLayerCount = layerCount;
    try {
        FBitmaps = new TBitmap* [FLayerCount] {};
        FLogPalettes = new LOGPALETTE* [FLayerCount] {};
        FRowTables = new RowTable[FLayerCount]{};
        for (int i = 0; i < FLayerCount; ++i)
            CreateLayer(i);
    } catch (...) {
        ReleaseLayers();
        throw;
    }
}

TXImage3::~TXImage3()
{
    ReleaseLayers();
}

// A layer as construction leaves it: a 0 x 0 8-bit bitmap, a placeholder
// row table, and a first palette made from a record whose entries are all
// black (the entries are never shown before AssignPalette replaces them).
void TXImage3::CreateLayer(int layer)
{
    FBitmaps[layer] = new TBitmap;
    FBitmaps[layer]->SetPixelFormat(pf8bit);
    FRowTables[layer] = new uint8_t* [kPlaceholderRows] {};
    FLogPalettes[layer] = new LOGPALETTE{};
    FLogPalettes[layer]->palVersion = kLogPaletteVersion;
    FLogPalettes[layer]->palNumEntries = kPaletteSize;
    FBitmaps[layer]->SetPalette(CreatePalette(FLogPalettes[layer]));
}

// Releases whatever of the layers exists, from a complete component or from
// one whose construction stopped part-way, and leaves every pointer null.
// The bitmaps release their own pixel memory and palette handles.
void TXImage3::ReleaseLayers()
{
    for (int i = 0; i < FLayerCount; ++i) {
        if (FBitmaps) {
            delete FBitmaps[i];
            FBitmaps[i] = nullptr;
        }
        if (FRowTables) {
            delete[] FRowTables[i];
            FRowTables[i] = nullptr;
        }
        if (FLogPalettes) {
            delete FLogPalettes[i];
            FLogPalettes[i] = nullptr;
        }
    }
    delete[] FBitmaps;
    FBitmaps = nullptr;
    delete[] FLogPalettes;
    FLogPalettes = nullptr;
    delete[] FRowTables;
    FRowTables = nullptr;
    FPaletteFile.clear();
}

// Width before height: a size equal to the current one leaves the pixels
// alone, so a repeated call only rebuilds the table (row orders: ximage3.h).
void TXImage3::ResizeBmp(int layer, int width, int height)
{
    assert(layer >= 0 && layer < FLayerCount);
    assert(width >= 0 && height >= 0);
    TBitmap* bitmap = FBitmaps[layer];
    bitmap->SetWidth(RoundUpToMultipleOf8(width));
    bitmap->SetHeight(RoundUpToEven(height));

    delete[] FRowTables[layer];
    FRowTables[layer] = nullptr;  // a failed allocation below leaves no dangling table
    const int rowCount = bitmap->Height();
    RowTable rows = new uint8_t*[rowCount];
    for (int i = 0; i < rowCount; ++i)
        rows[i] = bitmap->ScanLine(rowCount - 1 - i);
    FRowTables[layer] = rows;
}

// The flags byte of FPalEntries is never read; the record's flags are 0.
// The bitmap adopts the new handle and releases the one it had.
void TXImage3::AssignPalette(int layer)
{
    assert(layer >= 0 && layer < FLayerCount);
    LOGPALETTE* record = FLogPalettes[layer];
    for (int i = 0; i < kPaletteSize; ++i) {
        const PALETTEENTRY& source = FPalEntries[i];
        record->palPalEntry[i] = {source.peRed, source.peGreen, source.peBlue, 0};
    }
    FBitmaps[layer]->SetPalette(CreatePalette(record));
}

// angle: tenths of a degree, counter-clockwise from the x axis. Only the
// escapement, the orientation and the output precision change; the canvas's
// font object owns the new handle and releases the old one.
void TXImage3::SetFontAngle(TCanvas* canvas, int angle)
{
    assert(canvas);
    LOGFONT description{};
    GetObject(canvas->Font.Handle(), sizeof(description), &description);
    description.lfEscapement = angle;
    description.lfOrientation = angle;
    description.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    canvas->Font.SetHandle(CreateFontIndirect(&description));
}

void Register()
{
    RegisterComponents("Samples", {ClassOf<TXImage3>("TXImage3")});
}
