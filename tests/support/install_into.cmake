# Shared by the scripts that check what an install puts below a prefix
# (include() it after setting BUILD_DIR and, for a multi-config build,
# CONFIG).
#
#   require_variables(NAME...)           fails unless every NAME is set
#   install_into(PREFIX DIR [COMPONENT C])
#                                        empties DIR and installs the build
#                                        tree (or one component) below it

function(require_variables)
  foreach(var ${ARGN})
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
      message(FATAL_ERROR "${var} is not set")
    endif()
  endforeach()
endfunction()

function(install_into)
  cmake_parse_arguments(I "" "PREFIX;COMPONENT" "" ${ARGN})
  file(REMOVE_RECURSE "${I_PREFIX}")
  set(args --prefix "${I_PREFIX}")
  if(I_COMPONENT)
    list(APPEND args --component "${I_COMPONENT}")
  endif()
  if(CONFIG)
    list(APPEND args --config "${CONFIG}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" ${args}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${args} failed (${status}):\n${out}\n${err}")
  endif()
endfunction()
