// Names in messages: quoted as a shell word that gives back the same bytes,
// on one line, with no control byte left raw.
#include "desktop/quoted_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace std::string_literals;

// Two forms are expected. Plain single quotes serve when every character can stand as it is, so a
// backslash stays single there. One apostrophe, control byte, malformed UTF-8 sequence or
// invisible format character switches the whole name to $'...', where each backslash must be
// doubled.
TEST(QuotedName, QuotesAsTheShellReadsIt)
{
    // The s suffix keeps the bytes after the embedded NUL, which a plain literal would lose on
    // conversion to std::string. The C1 literal is split because a hex escape takes every hex
    // digit that follows, so the 2 would join \x9b.
    const std::pair<std::string, std::string> cases[] = {
        {"eye.png", "'eye.png'"}, {"", "''"}, {"my picture.png", "'my picture.png'"}, {"-", "'-'"},
        {"a\\b\"$`!*", "'a\\b\"$`!*'"}, {"pal\xc3\xa9.pal", "'pal\xc3\xa9.pal'"},  // é, valid UTF-8
        {"\xe2\x82\xac\xf0\x9f\x98\x80", "'\xe2\x82\xac\xf0\x9f\x98\x80'"},        // €, an emoji
        {"no\ndir/x.png", "$'no\\ndir/x.png'"}, {"it's.png", "$'it\\'s.png'"},
        {"back\\slash\n", "$'back\\\\slash\\n'"}, {"\x1b[31mred", "$'\\e[31mred'"},
        {"\a\b\t\v\f\r", "$'\\a\\b\\t\\v\\f\\r'"}, {"nul\0byte"s, "$'nul\\x00byte'"},
        {"\x01\x1f\x7f", "$'\\x01\\x1f\\x7f'"},
        {"pal\xe9.pal", "$'pal\\xe9.pal'"},  // Latin-1, not UTF-8
        {"\xff\xfe.png", "$'\\xff\\xfe.png'"},
        {"\xc2\x9b"
         "2J",
            "$'\\xc2\\x9b2J'"},                                // C1 CSI, encoded
        {"\xc0\xaf", "$'\\xc0\\xaf'"},                         // an overlong '/'
        {"\xed\xa0\x80", "$'\\xed\\xa0\\x80'"},                // a surrogate
        {"\xe2\x82", "$'\\xe2\\x82'"},                         // cut short
        {"\xf4\x90\x80\x80", "$'\\xf4\\x90\\x80\\x80'"},       // past U+10FFFF
        {"abc\xe2\x80\xaexyz", "$'abc\\xe2\\x80\\xaexyz'"},    // right-to-left override
        {"line\xe2\x80\xa8two", "$'line\\xe2\\x80\\xa8two'"},  // line separator
    };
    for (const auto& [name, quoted] : cases)
        EXPECT_EQ(QuotedName(name), quoted) << PrintableText(name);
}

// Whatever the bytes, the quoted name is one line of printable characters.
TEST(QuotedName, EveryByteStaysOnOneLine)
{
    // In ascending order no lead byte is followed by a continuation byte (0xc2 is followed by
    // 0xc3), so nothing from 0x80 up forms valid UTF-8 and plain ASCII can be demanded below.
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(char(byte));
    for (const std::string& text : {QuotedName(all), PrintableText(all)})
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << int(byte);
        }
}

TEST(QuotedName, PrintableTextEscapesWithoutQuoting)
{
    EXPECT_EQ(PrintableText("could not connect to display :1"), "could not connect to display :1");
    // Apostrophe and backslash pass unchanged, so unlike a quoted name this text cannot always be
    // turned back into its bytes.
    EXPECT_EQ(PrintableText("it's \\ \xc3\xa9"), "it's \\ \xc3\xa9");
    EXPECT_EQ(PrintableText(":1\n\x1b[2J\xff"), ":1\\n\\e[2J\\xff");
}

TEST(QuotedName, WithQuotedNameQuotesTheNameAMessageHoldsPlainly)
{
    EXPECT_EQ(WithQuotedName("cannot write 'a\nb': No such file or directory", "a\nb"),
        "cannot write $'a\\nb': No such file or directory");
    // The name's own apostrophe must not be taken for the closing quote.
    EXPECT_EQ(WithQuotedName("cannot write 'it's': Permission denied", "it's"),
        "cannot write $'it\\'s': Permission denied");
    EXPECT_EQ(WithQuotedName("cannot write 'eye.png': it is a folder", "eye.png"),
        "cannot write 'eye.png': it is a folder");
    // The message holds a backslash and an n, not the raw newline, so the name is not found in it.
    EXPECT_EQ(WithQuotedName("cannot write $'a\\nb': Is a directory", "a\nb"),
        "cannot write $'a\\nb': Is a directory")
        << "already quoted";
    EXPECT_EQ(WithQuotedName("cannot write standard output: Broken pipe", "-"),
        "cannot write standard output: Broken pipe");
}

}  // namespace
