// font.h - TFont: a font description that owns its GDI-style font handle.
//
// Setting a property builds a new handle; SetHandle adopts a handle made
// elsewhere (the font object releases it from then on, and releases the
// handle it held before). ToQFont translates the description for Qt:
// the face is asked for by name and the system's font matching substitutes
// a face that is not installed ("MS Sans Serif" on Linux).
#pragma once

#include "platform/color.h"
#include "platform/gdi.h"

#include <QFont>
#include <string>

enum TFontStyle : unsigned {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8
};
using TFontStyles = unsigned;

class TFont {
public:
    TFont();
    ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    // Takes over the other font's description and colour (a new handle).
    void Assign(const TFont& other);

    std::string Name() const;
    int Height() const;  // negative: character height in pixels
    int Charset() const;
    TFontStyles Style() const;
    TColor Color = clWindowText;

    void SetName(const std::string& name);
    void SetHeight(int height);
    void SetCharset(int charset);
    void SetStyle(TFontStyles style);

    HFONT Handle() const { return FHandle; }
    void SetHandle(HFONT handle);

    QFont ToQFont() const;
    // Tenths of a degree, counter-clockwise.
    int Escapement() const;

private:
    void Rebuild(const LOGFONT& description);

    HFONT FHandle = nullptr;
};
