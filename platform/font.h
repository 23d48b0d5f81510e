// font.h - TFont: a font description (a LOGFONT) and the GDI-style font
// handle made from it.
//
// The description is the font; the handle is made from it only when asked
// for (Handle) and is kept until the description changes. Setting a
// property changes the description and releases the handle. SetHandle
// adopts a handle made elsewhere: its description becomes the font's, and
// the font object releases it from then on (and the handle it held before).
// ToQFont translates the description for Qt: the face is asked for by name
// and the system's font matching substitutes a face that is not installed
// ("MS Sans Serif" on Linux).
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

    // Takes over the other font's description and colour.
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

    // Makes the handle on the first call after a change.
    HFONT Handle() const;
    void SetHandle(HFONT handle);

    const LOGFONT& Description() const { return FDescription; }
    QFont ToQFont() const;
    // Tenths of a degree, counter-clockwise.
    int Escapement() const { return FDescription.lfEscapement; }

private:
    void ReleaseHandle();

    LOGFONT FDescription;
    mutable HFONT FHandle = nullptr;
};
