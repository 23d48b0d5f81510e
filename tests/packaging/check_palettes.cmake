# cmake -DSOURCE_DIR=<source tree> -DBUILD_DIR=<build tree> -DPREFIX=<scratch folder>
#       -DDATADIR=<data folder below the prefix> -DPROGRAM=<built eyediagram>
#       [-DCONFIG=<config>] -P check_palettes.cmake
#
# The palette files users start from, as the program component installs
# them into PREFIX, a folder this script empties first:
#   * every palettes/*.pal of the source tree is installed, and no other;
#   * each is 1024 bytes in the program's layout: black but for the marker
#     (index 2), the frame (10) and a ramp from black at 96 to the brightest
#     colour at 127, every fourth byte 0;
#   * the program, given each with --palette, draws with exactly its colours,
#     and without --palette it draws with those of startup.pal;
#   * palettes/make-palettes.sh still writes exactly the committed files.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../support/install_into.cmake")

require_variables(SOURCE_DIR BUILD_DIR PREFIX DATADIR PROGRAM)

# name|marker|frame|brightest, each colour as red green blue. The start-up
# ramp is (0, 8 s, 8 s) for step s, which is 248 s / 31.
set(expected_palettes
  "startup|0 128 0|0 255 0|0 248 248"
  "amber|128 88 0|255 176 0|255 176 0"
  "green|26 128 26|51 255 51|51 255 51")

set(failures "")
macro(fail text)
  string(APPEND failures "\n  ${text}")
endmacro()

# hex_colour(OUT "r g b"): the colour as the six hex digits of its bytes.
function(hex_colour out colour)
  separate_arguments(parts UNIX_COMMAND "${colour}")
  set(hex "")
  foreach(value IN LISTS parts)
    math(EXPR value "${value}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${value}" 2 -1 value)
    string(LENGTH "${value}" digits)
    if(digits EQUAL 1)
      string(PREPEND value 0)
    endif()
    string(APPEND hex "${value}")
  endforeach()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# png_palette(OUT FILE): the hex digits of the PLTE chunk of a PNG file.
function(png_palette out file)
  file(READ "${file}" png HEX)
  string(LENGTH "${png}" end)
  set(at 16)  # past the 8-byte signature, in hex digits
  while(at LESS end)
    string(SUBSTRING "${png}" ${at} 8 length)
    math(EXPR length "0x${length} * 2")
    math(EXPR type_at "${at} + 8")
    string(SUBSTRING "${png}" ${type_at} 8 type)
    if(type STREQUAL "504c5445")  # PLTE
      math(EXPR data_at "${type_at} + 8")
      string(SUBSTRING "${png}" ${data_at} ${length} data)
      set(${out} "${data}" PARENT_SCOPE)
      return()
    endif()
    math(EXPR at "${type_at} + 8 + ${length} + 8")  # past data and CRC
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# render_palette(OUT NAME [ARGS...]): the palette of the picture the program
# saves after one frame when given ARGS.
function(render_palette out name)
  set(png "${PREFIX}/render-${name}.png")
  execute_process(
    COMMAND "${PROGRAM}" ${ARGN} --render 1 --output "${png}"
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --render 1 failed (${status}): ${err}")
  endif()
  png_palette(data "${png}")
  set(${out} "${data}" PARENT_SCOPE)
endfunction()

install_into(PREFIX "${PREFIX}/usr" COMPONENT program)
set(installed_dir "${PREFIX}/usr/${DATADIR}/eyediagram/palettes")

# The same names in the source tree, installed and in the table.
file(GLOB source_files RELATIVE "${SOURCE_DIR}/palettes" "${SOURCE_DIR}/palettes/*.pal")
file(GLOB installed_files RELATIVE "${installed_dir}" "${installed_dir}/*")
set(table_files ${expected_palettes})
list(TRANSFORM table_files REPLACE "\\|.*" ".pal")
foreach(names source_files installed_files table_files)
  list(SORT ${names})
endforeach()
if(NOT source_files STREQUAL table_files OR NOT installed_files STREQUAL table_files)
  message(FATAL_ERROR "palette files: in palettes/ \"${source_files}\", installed in "
    "${installed_dir} \"${installed_files}\", checked here \"${table_files}\"")
endif()

render_palette(startup_colours startup)
foreach(row IN LISTS expected_palettes)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 marker)
  list(GET row 2 frame)
  list(GET row 3 brightest)
  set(file "${installed_dir}/${name}.pal")

  file(SIZE "${file}" size)
  if(NOT size EQUAL 1024)
    fail("${name}.pal: ${size} bytes, expected 1024")
    continue()
  endif()
  file(READ "${file}" bytes HEX)

  # What every entry must be, and the file's colours without the fourth bytes.
  hex_colour(marker_hex "${marker}")
  hex_colour(frame_hex "${frame}")
  separate_arguments(top UNIX_COMMAND "${brightest}")
  set(colours "")
  foreach(index RANGE 255)
    if(index EQUAL 2)
      set(want "${marker_hex}")
    elseif(index EQUAL 10)
      set(want "${frame_hex}")
    elseif(index GREATER_EQUAL 96 AND index LESS_EQUAL 127)
      set(ramp "")
      foreach(part IN LISTS top)
        math(EXPR level "${part} * (${index} - 96) / 31")
        list(APPEND ramp ${level})
      endforeach()
      list(JOIN ramp " " ramp)
      hex_colour(want "${ramp}")
    else()
      set(want "000000")
    endif()
    math(EXPR at "${index} * 8")
    string(SUBSTRING "${bytes}" ${at} 8 entry)
    if(NOT entry STREQUAL "${want}00")
      fail("${name}.pal entry ${index}: ${entry}, expected ${want}00")
    endif()
    string(SUBSTRING "${entry}" 0 6 colour)
    string(APPEND colours "${colour}")
  endforeach()

  render_palette(loaded "${name}" --palette "${file}")
  if(NOT loaded STREQUAL colours)
    fail("${name}.pal: the program given it draws with other colours")
  endif()
  if(name STREQUAL "startup" AND NOT startup_colours STREQUAL colours)
    fail("startup.pal: the program starts with other colours")
  endif()
endforeach()

# The generator writes the committed files again, byte for byte.
set(generated "${PREFIX}/generated")
file(MAKE_DIRECTORY "${generated}")
execute_process(COMMAND sh "${SOURCE_DIR}/palettes/make-palettes.sh" "${generated}"
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("make-palettes.sh failed (${status}): ${err}")
endif()
file(GLOB generated_files RELATIVE "${generated}" "${generated}/*")
list(SORT generated_files)
if(NOT generated_files STREQUAL source_files)
  fail("make-palettes.sh writes \"${generated_files}\", palettes/ holds \"${source_files}\"")
endif()
foreach(name IN LISTS source_files)
  if(EXISTS "${generated}/${name}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
      "${generated}/${name}" "${SOURCE_DIR}/palettes/${name}" RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      fail("palettes/${name} is not what make-palettes.sh writes")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "palette files:${failures}")
endif()
list(JOIN table_files ", " names)
message(STATUS "installed and checked ${names} in ${installed_dir}")
