// gdi.h - palettes and fonts in the shapes of the classic GDI.
//
// Handles are pointers to objects of this layer. Whoever creates a handle
// owns it until it hands it on (a bitmap owns the palette it is given, a
// font object the font handle it is given); DeleteObject releases it.
// LivePaletteCount and LiveFontCount tell how many exist, so that tests can
// prove that nothing leaks.
#pragma once

#include <cstdint>

struct PALETTEENTRY {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

// A logical palette record sized for the 256 entries of an 8-bit layer:
// 2 bytes version, 2 bytes count, 1024 bytes of entries.
struct LOGPALETTE {
    uint16_t palVersion;
    uint16_t palNumEntries;
    PALETTEENTRY palPalEntry[256];
};
static_assert(sizeof(LOGPALETTE) == 1028);

constexpr int LF_FACESIZE = 32;
constexpr uint8_t OUT_DEFAULT_PRECIS = 0;
constexpr uint8_t OUT_TT_ONLY_PRECIS = 7;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;

// lfHeight < 0: character height in pixels; lfEscapement and lfOrientation
// in tenths of a degree, counter-clockwise from the x axis.
struct LOGFONT {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONT) == 60);

struct PaletteObject;
struct FontObject;
using HPALETTE = PaletteObject*;
using HFONT = FontObject*;

// Copies palNumEntries entries (at most 256) of the record; the rest are black.
HPALETTE CreatePalette(const LOGPALETTE* record);
HFONT CreateFontIndirect(const LOGFONT* font);
// Releases a palette or font handle; null is ignored. Returns true when
// something was released.
bool DeleteObject(HPALETTE palette);
bool DeleteObject(HFONT font);
// Copies the font's LOGFONT into buffer; returns the bytes copied, 0 for a
// null handle or a buffer that is too small.
int GetObject(HFONT font, int bufferSize, void* buffer);

int LivePaletteCount();
int LiveFontCount();

// The layer's own view of a palette: 256 colours as 0xFFRRGGBB, ready for
// copying into a 32-bit picture.
const uint32_t* PaletteColours(HPALETTE palette);
// The layer's own view of a font.
const LOGFONT& FontDescription(HFONT font);
