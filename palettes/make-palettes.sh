#!/bin/sh
# Writes the palette files that ship with eyediagram, for users to start
# their own from:
#
#   startup.pal  the colours the program starts with: cyan traces, a green
#                frame, dim green markers
#   amber.pal    the same layout in the amber of a P3 phosphor
#   green.pal    the same layout in the green of a P1 phosphor
#
# usage: make-palettes.sh [FOLDER]   (default: the folder of this script)
#
# A palette file is the image component's entry table as it is in memory:
# 256 entries of red, green, blue and a fourth byte (always 0 here), 1024
# bytes, no header. All three keep the program's layout, so that a trace
# fades through them the same way: index 0 is the background, 2 the
# threshold markers, 10 the picture frame, and 96 .. 127 the 32 steps a
# trace fades through, darkest first (the fade steps an index down to 96,
# then to 0). Every other entry is black.
#
# Plain POSIX shell and printf, so that the files can be made again on any
# machine; the committed files are this script's output, and the packaging
# test checks that they still are.
set -eu

folder=${1:-$(dirname "$0")}

# byte VALUE: one byte. printf makes any byte only from an escape in its
# format, \ooo in octal, so the arithmetic spells VALUE's three octal digits.
byte() {
  # shellcheck disable=SC2059 # the escape is the format on purpose
  printf "\\$((($1 / 64) * 100 + ($1 / 8 % 8) * 10 + $1 % 8))"
}

# entry RED GREEN BLUE: the entry's four bytes.
entry() {
  byte "$1"
  byte "$2"
  byte "$3"
  byte 0
}

# palette FILE "MARKER" "FRAME" "BRIGHTEST": each colour as "red green blue".
# Step s of the ramp (s = 0 .. 31) is BRIGHTEST * s / 31, so step 0 is
# black and step 31 the brightest colour itself.
palette() {
  file=$1
  # shellcheck disable=SC2086 # the colours are split into their parts on purpose
  set -- $2 $3 $4
  index=0
  while [ "$index" -lt 256 ]; do
    if [ "$index" -eq 2 ]; then
      entry "$1" "$2" "$3"
    elif [ "$index" -eq 10 ]; then
      entry "$4" "$5" "$6"
    elif [ "$index" -ge 96 ] && [ "$index" -le 127 ]; then
      step=$((index - 96))
      entry $(($7 * step / 31)) $(($8 * step / 31)) $(($9 * step / 31))
    else
      entry 0 0 0
    fi
    index=$((index + 1))
  done >"$file.tmp"
  mv "$file.tmp" "$file"
}

# The program's own ramp is (0, 8 s, 8 s): 248 * s / 31 is exactly 8 s.
palette "$folder/startup.pal" "0 128 0" "0 255 0" "0 248 248"
# The marker is the brightest colour at half strength, as in the start-up
# palette, where 128 is half of the frame's 255.
palette "$folder/amber.pal" "128 88 0" "255 176 0" "255 176 0"
palette "$folder/green.pal" "26 128 26" "51 255 51" "51 255 51"
