// quoted_name.h - names and words shown in a message, always on one line.
//
// A file name or a word from the command line is bytes: it may hold a
// newline, an escape sequence that recolours or clears the terminal, or
// bytes that are not UTF-8. Put into a message as they are, such bytes
// break the message's one line or reach the terminal raw. QuotedName quotes
// a name as the GNU core utilities do, as a shell word that gives back its
// bytes when pasted into a shell:
//
//   eye.png            'eye.png'
//   my picture.png     'my picture.png'
//   palé.pal           'palé.pal'          valid UTF-8 stays as it is
//   no<LF>dir/x.png    $'no\ndir/x.png'
//   it's.png           $'it\'s.png'
//   <ESC>[31m          $'\e[31m'
//   pal<E9>.pal        $'pal\xe9.pal'      bytes that are not UTF-8
//
// Inside $'...' the escapes are \a \b \t \n \v \f \r \e, \\ and \', and
// \xHH for every other control byte, DEL, every byte that is not part of
// valid UTF-8, and every byte of a character that prints nothing of its own
// but moves or hides what follows (the C1 controls, the line and paragraph
// separators, the bidirectional controls).
//
// PrintableText escapes the same bytes of a text from elsewhere (a
// toolkit's message, an environment variable) the same way, without
// quotes, for a message that quotes it as a whole or not at all.
//
// WithQuotedName puts a name into a message of another unit that names it
// plainly between single quotes, as 'NAME' with its bytes as they are: that
// first 'NAME' is replaced by QuotedName(NAME). A message that already
// quotes its name, or does not hold it, comes back as it was.
//
// Plain C++, no Qt.
#pragma once

#include <string>
#include <string_view>

std::string QuotedName(std::string_view name);
std::string PrintableText(std::string_view text);
std::string WithQuotedName(std::string message, std::string_view name);
