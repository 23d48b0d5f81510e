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

TFont::TFont()
{
    const LOGFONT lf = DefaultDescription();
    FHandle = CreateFontIndirect(&lf);
}

TFont::~TFont()
{
    DeleteObject(FHandle);
}

void TFont::Assign(const TFont& other)
{
    Rebuild(FontDescription(other.FHandle));
    Color = other.Color;
}

std::string TFont::Name() const
{
    return FontDescription(FHandle).lfFaceName;
}
int TFont::Height() const
{
    return FontDescription(FHandle).lfHeight;
}
int TFont::Charset() const
{
    return FontDescription(FHandle).lfCharSet;
}
int TFont::Escapement() const
{
    return FontDescription(FHandle).lfEscapement;
}

TFontStyles TFont::Style() const
{
    const LOGFONT& lf = FontDescription(FHandle);
    TFontStyles style = 0;
    if (lf.lfWeight >= FW_BOLD)
        style |= fsBold;
    if (lf.lfItalic)
        style |= fsItalic;
    if (lf.lfUnderline)
        style |= fsUnderline;
    if (lf.lfStrikeOut)
        style |= fsStrikeOut;
    return style;
}

void TFont::SetName(const std::string& name)
{
    LOGFONT lf = FontDescription(FHandle);
    std::memset(lf.lfFaceName, 0, LF_FACESIZE);
    std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    Rebuild(lf);
}

void TFont::SetHeight(int height)
{
    LOGFONT lf = FontDescription(FHandle);
    lf.lfHeight = height;
    Rebuild(lf);
}

void TFont::SetCharset(int charset)
{
    LOGFONT lf = FontDescription(FHandle);
    lf.lfCharSet = static_cast<uint8_t>(charset);
    Rebuild(lf);
}

void TFont::SetStyle(TFontStyles style)
{
    LOGFONT lf = FontDescription(FHandle);
    lf.lfWeight = (style & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & fsItalic) ? 1 : 0;
    lf.lfUnderline = (style & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style & fsStrikeOut) ? 1 : 0;
    Rebuild(lf);
}

void TFont::SetHandle(HFONT handle)
{
    if (!handle || handle == FHandle)
        return;
    DeleteObject(FHandle);
    FHandle = handle;
}

void TFont::Rebuild(const LOGFONT& description)
{
    SetHandle(CreateFontIndirect(&description));
}

QFont TFont::ToQFont() const
{
    const LOGFONT& lf = FontDescription(FHandle);
    QFont font(QString::fromLatin1(lf.lfFaceName));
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
