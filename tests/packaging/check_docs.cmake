# cmake -DSOURCE_DIR=<source tree> -DBUILD_DIR=<build tree> -DPREFIX=<scratch folder>
#       -DMANDIR=<man folder below the prefix> -DDOCDIR=<doc folder below the prefix>
#       -DVERSION=<version> -DGZIP=<gzip> [-DCONFIG=<config>] -P check_docs.cmake
#
# The man page and the changelog as the program component installs them
# into PREFIX, a folder this script empties first: each is its source file
# compressed as Debian wants (gzip -9, no file name, no time stamp), and
# both are of this version: the changelog's latest entry and the man page's
# title line. Nothing else ties the changelog to the project's version, and
# lintian does not compare them.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/../support/install_into.cmake")
require_variables(SOURCE_DIR BUILD_DIR PREFIX MANDIR DOCDIR VERSION GZIP)

install_into(PREFIX "${PREFIX}/usr" COMPONENT program)

set(failures "")
macro(fail text)
  string(APPEND failures "\n  ${text}")
endmacro()

# installed_text(OUT INSTALLED SOURCE): checks that INSTALLED is SOURCE
# compressed as Debian wants, and gives back the text it holds.
function(installed_text out installed source)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${installed}")
    set(failures "${failures}\n  not installed: ${installed}" PARENT_SCOPE)
    return()
  endif()
  # The header: magic, deflate, flags (no file name), time stamp, and the
  # extra flags of the slowest, best compression.
  file(READ "${installed}" header LIMIT 9 HEX)
  if(NOT header STREQUAL "1f8b08000000000002")
    set(failures
      "${failures}\n  ${installed}: gzip header ${header}, expected 1f8b08000000000002 (gzip -n -9)"
      PARENT_SCOPE)
    return()
  endif()
  get_filename_component(name "${installed}" NAME_WE)
  set(plain "${PREFIX}/${name}.text")
  execute_process(COMMAND "${GZIP}" -dc "${installed}" OUTPUT_FILE "${plain}" RESULT_VARIABLE status)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${plain}" "${source}"
    RESULT_VARIABLE differs)
  if(NOT status EQUAL 0 OR NOT differs EQUAL 0)
    set(failures "${failures}\n  ${installed} does not hold ${source}" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS "${plain}" lines)
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

installed_text(changelog "${PREFIX}/usr/${DOCDIR}/changelog.gz" "${SOURCE_DIR}/packaging/changelog")
if(changelog)
  list(GET changelog 0 latest)
  if(NOT latest MATCHES "^eyediagram \\(${VERSION}\\) ")
    fail("the changelog's latest entry is not of version ${VERSION}: ${latest}")
  endif()
endif()

installed_text(man_page "${PREFIX}/usr/${MANDIR}/man1/eyediagram.1.gz" "${SOURCE_DIR}/packaging/eyediagram.1")
if(man_page)
  list(FILTER man_page INCLUDE REGEX "^\\.TH ")
  if(NOT man_page MATCHES "\"eyediagram ${VERSION}\"")
    fail("the man page is not of version ${VERSION}: ${man_page}")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "man page and changelog:${failures}")
endif()
message(STATUS "the man page and the changelog of ${VERSION} are installed compressed")
