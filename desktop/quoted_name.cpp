// quoted_name.cpp - the shell's quoting of names; see quoted_name.h.
#include "desktop/quoted_name.h"

#include <cstdint>

namespace {

// Characters that are valid UTF-8 and still print nothing of their own:
// they move, hide or reorder what follows.
bool Invisible(uint32_t code)
{
    return (code >= 0x80 && code <= 0x9F)       // C1 controls
        || code == 0x2028 || code == 0x2029     // line and paragraph separators
        || code == 0x200E || code == 0x200F     // left-to-right and right-to-left marks
        || (code >= 0x202A && code <= 0x202E)   // bidirectional embeddings and overrides
        || (code >= 0x2066 && code <= 0x2069);  // bidirectional isolates
}

// The length of the character that starts at text[at] when it prints as
// it is, or 0 when its first byte has to be escaped.
size_t PrintableLength(std::string_view text, size_t at)
{
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80)
        return lead >= 0x20 && lead < 0x7F ? 1 : 0;
    size_t length = 0;
    uint32_t code = 0;
    uint8_t low = 0x80, high = 0xBF;  // the second byte's range, against overlong forms
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t next = byte(k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
        code = code << 6 | (next & 0x3Fu);
    }
    return Invisible(code) ? 0 : length;
}

void AppendEscaped(std::string& out, uint8_t byte)
{
    constexpr char kLetters[] = "abtnvfr";  // 0x07 to 0x0D
    if (byte >= 0x07 && byte <= 0x0D) {
        out += '\\';
        out += kLetters[byte - 0x07];
    } else if (byte == 0x1B) {
        out += "\\e";
    } else {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
}

// text with every byte that does not print as it is escaped; quoting also
// escapes the backslash and the single quote, as $'...' needs.
std::string Escaped(std::string_view text, bool quoting)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (quoting && (c == '\\' || c == '\'')) {
            out += '\\';
            out += c;
            ++at;
        } else if (const size_t length = PrintableLength(text, at); length > 0) {
            out.append(text, at, length);
            at += length;
        } else {
            AppendEscaped(out, static_cast<uint8_t>(c));
            ++at;
        }
    }
    return out;
}

bool PrintsAsItIs(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t length = PrintableLength(text, at);
        if (length == 0 || text[at] == '\'')
            return false;
        at += length;
    }
    return true;
}

// body between opening and a closing quote. (Appended rather than added
// up: g++ 12 warns falsely about "'" + string + "'".)
std::string Quoted(std::string_view opening, std::string_view body)
{
    std::string quoted;
    quoted.reserve(opening.size() + body.size() + 1);
    quoted.append(opening).append(body).push_back('\'');
    return quoted;
}

}  // namespace

std::string QuotedName(std::string_view name)
{
    if (PrintsAsItIs(name))
        return Quoted("'", name);
    return Quoted("$'", Escaped(name, true));
}

std::string PrintableText(std::string_view text)
{
    return Escaped(text, false);
}

std::string WithQuotedName(std::string message, std::string_view name)
{
    const std::string plain = Quoted("'", name);
    if (const size_t at = message.find(plain); at != std::string::npos)
        message.replace(at, plain.size(), QuotedName(name));
    return message;
}
