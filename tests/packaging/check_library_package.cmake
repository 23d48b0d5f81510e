# cmake -DBUILD_DIR=<build tree> -DPREFIX=<scratch folder> [-DCONFIG=<config>]
#       -P check_library_package.cmake
#
# The image library as the development component installs it into PREFIX, a
# folder this script empties first, holds nothing of the program's edges:
#   * the XImage3 package finds no Qt SVG (the program's icon needs it, the
#     library does not);
#   * no exported target, and no link interface of one, names Qt SVG or the
#     program's desktop library, and no desktop library is installed;
#   * no installed library holds a message of the program ("eyediagram: "
#     begins every line the program prints).
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../support/install_into.cmake")

require_variables(BUILD_DIR PREFIX)

install_into(PREFIX "${PREFIX}" COMPONENT development)

set(failures "")
macro(fail text)
  string(APPEND failures "\n  ${text}")
endmacro()

# Whether text names Qt SVG or a desktop library, in any case.
function(names_program_edges text result)
  string(TOLOWER "${text}" lower)
  if(lower MATCHES "svg|desktop")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE config "${PREFIX}/*/XImage3Config.cmake")
file(GLOB_RECURSE targets_files "${PREFIX}/*/XImage3Targets*.cmake")
if(NOT config OR NOT targets_files)
  message(FATAL_ERROR "no XImage3 package below ${PREFIX}: ${config} ${targets_files}")
endif()

file(STRINGS "${config}" dependencies REGEX "find_dependency\\(")
foreach(line ${dependencies})
  names_program_edges("${line}" named)
  if(named)
    fail("${config}: ${line}")
  endif()
endforeach()

set(exported "")
set(interfaces 0)
foreach(file ${targets_files})
  file(READ "${file}" text)
  string(REGEX MATCHALL "add_library\\(XImage3::[A-Za-z0-9_]+" added "${text}")
  foreach(target ${added})
    string(REPLACE "add_library(" "" target "${target}")
    list(APPEND exported "${target}")
    names_program_edges("${target}" named)
    if(named)
      fail("${file} exports ${target}")
    endif()
  endforeach()
  string(REGEX MATCHALL "INTERFACE_LINK_LIBRARIES \"[^\"]*\"" links "${text}")
  foreach(link ${links})
    math(EXPR interfaces "${interfaces} + 1")
    names_program_edges("${link}" named)
    if(named)
      fail("${file}: ${link}")
    endif()
  endforeach()
endforeach()
# What the checks above read must be there, or they would pass on nothing.
foreach(target XImage3::ximage3 XImage3::platform XImage3::raster)
  if(NOT target IN_LIST exported)
    fail("${target} is not exported (exported: ${exported})")
  endif()
endforeach()
if(interfaces LESS 3)
  fail("only ${interfaces} link interfaces in ${targets_files}")
endif()

file(GLOB_RECURSE libraries "${PREFIX}/*.a" "${PREFIX}/*.so*")
if(NOT libraries)
  fail("no library installed below ${PREFIX}")
endif()
foreach(library ${libraries})
  get_filename_component(name "${library}" NAME)
  names_program_edges("${name}" named)
  if(named)
    fail("installed: ${library}")
  endif()
  file(STRINGS "${library}" messages REGEX "eyediagram: ")
  if(messages)
    fail("${library} holds the program's messages: ${messages}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "the XImage3 package holds the program's edges:${failures}")
endif()
list(LENGTH libraries count)
message(STATUS "XImage3 package: ${count} libraries, exports ${exported}; no Qt SVG, no desktop library, no message of the program")
