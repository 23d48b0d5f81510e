#include "platform/gdi.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {
int livePalettes = 0;
int liveFonts = 0;
}  // namespace

struct PaletteObject {
    PaletteObject() { ++livePalettes; }
    ~PaletteObject() { --livePalettes; }
    uint32_t Colours[256];
};

struct FontObject {
    FontObject() { ++liveFonts; }
    ~FontObject() { --liveFonts; }
    LOGFONT Description;
};

HPALETTE CreatePalette(const LOGPALETTE* record)
{
    assert(record);
    auto* palette = new PaletteObject;
    const int count = std::min<int>(record->palNumEntries, 256);
    for (int i = 0; i < 256; ++i) {
        uint32_t rgb = 0;
        if (i < count) {
            const PALETTEENTRY& e = record->palPalEntry[i];
            rgb = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
        }
        palette->Colours[i] = 0xFF000000u | rgb;
    }
    return palette;
}

HFONT CreateFontIndirect(const LOGFONT* font)
{
    assert(font);
    auto* object = new FontObject;
    object->Description = *font;
    object->Description.lfFaceName[LF_FACESIZE - 1] = '\0';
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
    std::memcpy(buffer, &font->Description, sizeof(LOGFONT));
    return sizeof(LOGFONT);
}

int LivePaletteCount()
{
    return livePalettes;
}
int LiveFontCount()
{
    return liveFonts;
}

const uint32_t* PaletteColours(HPALETTE palette)
{
    assert(palette);
    return palette->Colours;
}

const LOGFONT& FontDescription(HFONT font)
{
    assert(font);
    return font->Description;
}
