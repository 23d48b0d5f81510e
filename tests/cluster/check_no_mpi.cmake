# The desktop program links no MPI: no library of Open MPI is among those
# its dynamic section needs, so neither is its Debian package (its
# dependencies come from there).
#   cmake -DPROGRAM=path/to/eyediagram -DREADELF=readelf -P check_no_mpi.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed OR NOT dynamic MATCHES "NEEDED")
  message(FATAL_ERROR "cannot read the libraries ${PROGRAM} needs")
endif()
string(REGEX MATCHALL "\\[lib(mpi|open-pal|open-rte|pmix)[^]]*\\]" mpi "${dynamic}")
if(mpi)
  message(FATAL_ERROR "${PROGRAM} links MPI: ${mpi}")
endif()
