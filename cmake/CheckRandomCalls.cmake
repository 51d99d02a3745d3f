# Fails when a source file of a game library calls the C library's rand() or srand(): the
# game draws its random numbers from CrtRand (platform/CRuntime.h), one sequence that the
# random seed setting fixes. The C library's own sequence goes on across the games a
# process runs and is seeded by nobody.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckRandomCalls.cmake
cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
set(_bad "")
foreach(_lib ${CORVANEX_LAYERS})
  file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${_lib}/*.h ${SOURCE_DIR}/${_lib}/*.hpp ${SOURCE_DIR}/${_lib}/*.cpp)
  foreach(_f ${_files})
    file(STRINGS ${SOURCE_DIR}/${_f} _hits REGEX "(^|[^A-Za-z0-9_])s?rand[ \t]*\\(")
    foreach(_h ${_hits})
      # What a comment says of rand() is no call.
      string(REGEX REPLACE "//.*$" "" _code "${_h}")
      if(_code MATCHES "(^|[^A-Za-z0-9_])s?rand[ \t]*\\(")
        list(APPEND _bad "${_f}: ${_h}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_bad)
  list(JOIN _bad "\n  " _text)
  message(FATAL_ERROR "the C library's random numbers used in place of CrtRand:\n  ${_text}")
endif()
message(STATUS "every random number comes from CrtRand")
