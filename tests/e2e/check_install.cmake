# cmake -DBUILD_DIR=<build tree> -DPREFIX=<scratch folder> [-DCONFIG=<config>]
#       -P check_install.cmake
#
# Installs the build tree into PREFIX, a folder this script empties first,
# and checks that a desktop can find and start the program from there: the
# executable in bin/ and a launcher entry in share/applications that runs it
# by name.
cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR PREFIX)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_args}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}\n${err}")
endif()

set(program "${PREFIX}/bin/eyediagram")
if(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
  message(FATAL_ERROR "not installed: ${program}")
endif()
# if(IS_EXECUTABLE) needs CMake 3.29; ask the shell instead.
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE not_executable)
if(NOT not_executable EQUAL 0)
  message(FATAL_ERROR "installed but not executable: ${program}")
endif()

set(entry "${PREFIX}/share/applications/eyediagram.desktop")
if(NOT EXISTS "${entry}")
  message(FATAL_ERROR "not installed: ${entry}")
endif()
file(STRINGS "${entry}" lines)
list(GET lines 0 group)
if(NOT group STREQUAL "[Desktop Entry]")
  message(FATAL_ERROR "${entry} does not begin with [Desktop Entry] but with \"${group}\"")
endif()
foreach(expected "Type=Application" "Exec=eyediagram")
  string(REGEX MATCH "^[^=]*" key "${expected}")
  set(found ${lines})
  list(FILTER found INCLUDE REGEX "^${key}=")
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${entry}: expected exactly one line \"${expected}\", found \"${found}\"")
  endif()
endforeach()

message(STATUS "installed ${program} and ${entry}")
