/*
 * Backs palette and font handles with heap objects whose constructors and destructors keep the
 * live counts. Creation copies the caller's record, which need not outlive the call. What
 * PaletteColours and FontDescription return points into the object and lasts only until
 * DeleteObject.
 */
#include "platform/gdi.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {
int gLivePalettes = 0;
int gLiveFonts = 0;
}  // namespace

struct PaletteObject {
    PaletteObject() { ++gLivePalettes; }
    ~PaletteObject() { --gLivePalettes; }
    uint32_t FColours[256];
};

struct FontObject {
    FontObject() { ++gLiveFonts; }
    ~FontObject() { --gLiveFonts; }
    LOGFONT FDescription;
};

HPALETTE CreatePalette(const LOGPALETTE* record)
{
    assert(record);
    auto* palette = new PaletteObject;
    const int count = std::min<int>(record->palNumEntries, 256);
    // The new object's colours start uninitialised, so the loop fills all 256 slots, not just the
    // first count.
    for (int i = 0; i < 256; ++i) {
        uint32_t rgb = 0;
        if (i < count) {
            const PALETTEENTRY& e = record->palPalEntry[i];
            rgb = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
        }
        // Red 0x12, green 0x34 and blue 0x56 pack to 0x123456 and are stored as 0xFF123456.
        palette->FColours[i] = 0xFF000000u | rgb;
    }
    return palette;
}

HFONT CreateFontIndirect(const LOGFONT* font)
{
    assert(font);
    auto* object = new FontObject;
    object->FDescription = *font;
    // The caller's name may fill all 32 bytes; the forced terminator lets TFont::Name read it as a
    // C string.
    object->FDescription.lfFaceName[LF_FACESIZE - 1] = '\0';
    return object;
}

bool DeleteObject(HPALETTE palette)
{
    delete palette;
    return palette != nullptr;
}

bool DeleteObject(HFONT font)
{
    delete font;
    return font != nullptr;
}

int GetObject(HFONT font, int bufferSize, void* buffer)
{
    if (!font || !buffer || bufferSize < int(sizeof(LOGFONT)))
        return 0;
    std::memcpy(buffer, &font->FDescription, sizeof(LOGFONT));
    return sizeof(LOGFONT);
}

int LivePaletteCount()
{
    return gLivePalettes;
}
int LiveFontCount()
{
    return gLiveFonts;
}

const uint32_t* PaletteColours(HPALETTE palette)
{
    assert(palette);
    return palette->FColours;
}

const LOGFONT& FontDescription(HFONT font)
{
    assert(font);
    return font->FDescription;
}
