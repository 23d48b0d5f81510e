/*
 * Keeps one LOGFONT as the source for both a GDI-style handle and a QFont. The setters and Assign
 * edit the description and drop the cached handle, and Handle builds a new one on demand.
 * SetHandle works the other way, copying the description out of the handle it adopts. Color lies
 * outside the LOGFONT, so changing it leaves the handle alone.
 */
#include "platform/font.h"

#include <cstdlib>
#include <cstring>

namespace {
LOGFONT DefaultDescription()
{
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
    return lf;
}
}  // namespace

TFont::TFont() : FDescription(DefaultDescription())
{
}

TFont::~TFont()
{
    DeleteObject(FHandle);
}

void TFont::Assign(const TFont& other)
{
    FDescription = other.FDescription;
    Color = other.Color;
    ReleaseHandle();
}

std::string TFont::Name() const
{
    return FDescription.lfFaceName;
}
int TFont::Height() const
{
    return FDescription.lfHeight;
}
int TFont::Charset() const
{
    return FDescription.lfCharSet;
}

TFontStyles TFont::Style() const
{
    TFontStyles style = 0;
    // The weight is reduced to a single bit: 600 reads as not bold, and a 900 read here and passed
    // back to SetStyle becomes 700.
    if (FDescription.lfWeight >= FW_BOLD)
        style |= fsBold;
    if (FDescription.lfItalic)
        style |= fsItalic;
    if (FDescription.lfUnderline)
        style |= fsUnderline;
    if (FDescription.lfStrikeOut)
        style |= fsStrikeOut;
    return style;
}

void TFont::SetName(const std::string& name)
{
    // Clearing all 32 bytes keeps the name terminated, since strncpy copies at most 31 and adds no
    // terminator after a longer name.
    std::memset(FDescription.lfFaceName, 0, LF_FACESIZE);
    std::strncpy(FDescription.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    ReleaseHandle();
}

void TFont::SetHeight(int height)
{
    FDescription.lfHeight = height;
    ReleaseHandle();
}

void TFont::SetCharset(int charset)
{
    FDescription.lfCharSet = static_cast<uint8_t>(charset);
    ReleaseHandle();
}

void TFont::SetStyle(TFontStyles style)
{
    FDescription.lfWeight = (style & fsBold) ? FW_BOLD : FW_NORMAL;
    FDescription.lfItalic = (style & fsItalic) ? 1 : 0;
    FDescription.lfUnderline = (style & fsUnderline) ? 1 : 0;
    FDescription.lfStrikeOut = (style & fsStrikeOut) ? 1 : 0;
    ReleaseHandle();
}

HFONT TFont::Handle() const
{
    if (!FHandle)
        FHandle = CreateFontIndirect(&FDescription);
    return FHandle;
}

void TFont::SetHandle(HFONT handle)
{
    // Adopting the handle already held must change nothing, or the delete below would free the
    // handle being kept.
    if (!handle || handle == FHandle)
        return;
    FDescription = FontDescription(handle);
    DeleteObject(FHandle);
    FHandle = handle;
}

void TFont::ReleaseHandle()
{
    DeleteObject(FHandle);
    FHandle = nullptr;
}

QFont TFont::ToQFont() const
{
    const LOGFONT& lf = FDescription;
    QFont font(QString::fromLatin1(lf.lfFaceName));
    // The sign is dropped, so -11 gives 11 pixels; zero keeps Qt's default size, as setPixelSize
    // needs a positive value.
    if (lf.lfHeight != 0)
        font.setPixelSize(std::abs(lf.lfHeight));
    if (lf.lfWeight > 0 && lf.lfWeight <= 1000)
        font.setWeight(QFont::Weight(lf.lfWeight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // TrueType-only output: Qt's nearest notion is "outline fonts only".
    if (lf.lfOutPrecision == OUT_TT_ONLY_PRECIS)
        font.setStyleStrategy(QFont::ForceOutline);
    return font;
}
