# cmake -DBUILD_DIR=<build tree> -DPREFIX=<scratch folder> -DAPP_ID=<id>
#       -DVERSION=<version> [-DDESIGNER_PLUGIN=<path below PREFIX>] [-DCONFIG=<config>]
#       -P check_install.cmake
#
# Installs the build tree into PREFIX, a folder this script empties first,
# and checks what a desktop and a library user find there: the executable in
# bin/, a launcher entry that runs it by name and names its icon, the icon,
# the AppStream metainfo of the same id, the man page (both of this
# version), the XImage3 CMake
# package with its headers, and the Designer plugin when it is built.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/../support/install_into.cmake")
require_variables(BUILD_DIR PREFIX APP_ID VERSION)

install_into(PREFIX "${PREFIX}")

set(program "${PREFIX}/bin/eyediagram")
if(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
  message(FATAL_ERROR "not installed: ${program}")
endif()
# if(IS_EXECUTABLE) needs CMake 3.29; ask the shell instead.
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE not_executable)
if(NOT not_executable EQUAL 0)
  message(FATAL_ERROR "installed but not executable: ${program}")
endif()

function(require_file path)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

set(entry "${PREFIX}/share/applications/${APP_ID}.desktop")
require_file("${entry}")
file(STRINGS "${entry}" lines)
list(GET lines 0 group)
if(NOT group STREQUAL "[Desktop Entry]")
  message(FATAL_ERROR "${entry} does not begin with [Desktop Entry] but with \"${group}\"")
endif()
foreach(expected "Type=Application" "Exec=eyediagram" "Icon=${APP_ID}")
  string(REGEX MATCH "^[^=]*" key "${expected}")
  set(found ${lines})
  list(FILTER found INCLUDE REGEX "^${key}=")
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${entry}: expected exactly one line \"${expected}\", found \"${found}\"")
  endif()
endforeach()

set(metainfo "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml")
require_file("${metainfo}")
file(READ "${metainfo}" xml)
foreach(expected "<id>${APP_ID}</id>" ">${APP_ID}.desktop</launchable>"
    "<release version=\"${VERSION}\"")
  string(FIND "${xml}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${metainfo} lacks ${expected}")
  endif()
endforeach()
# The man page is installed compressed, as Debian wants it.
set(man_page "${PREFIX}/share/man/man1/eyediagram.1.gz")
require_file("${man_page}")
execute_process(COMMAND gzip -dc "${man_page}" OUTPUT_VARIABLE page RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${man_page} does not decompress (${status})")
endif()
string(REGEX MATCH "(^|\n)\\.TH [^\n]*" title "${page}")
if(NOT title MATCHES "\"eyediagram ${VERSION}\"")
  message(FATAL_ERROR "${man_page} is not of version ${VERSION}: ${title}")
endif()

foreach(file
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    include/XImage3/ximage3/raster.h
    include/XImage3/ximage3/ximage3.h
    include/XImage3/platform/image.h
    ${DESIGNER_PLUGIN})
  require_file("${PREFIX}/${file}")
endforeach()
file(GLOB_RECURSE config "${PREFIX}/*/XImage3Config.cmake" "${PREFIX}/*/XImage3ConfigVersion.cmake")
list(LENGTH config configs)
if(NOT configs EQUAL 2)
  message(FATAL_ERROR "expected XImage3Config.cmake and its version file, found: ${config}")
endif()

message(STATUS "installed ${program}, ${entry}, ${metainfo} and the XImage3 package")
