# Fails when a source file of a game library calls the C library's rand(), srand(),
# random() or srandom(): the game draws its random numbers from CrtRand
# (platform/CRuntime.h), one sequence that the random seed setting fixes. The C library's
# own sequences go on across the games a process runs and are seeded by nobody.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckRandomCalls.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SourceCode.cmake)
set(_bad "")
foreach(_lib ${CORVANEX_LAYERS})
  file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${_lib}/*.h
    ${SOURCE_DIR}/${_lib}/*.hpp ${SOURCE_DIR}/${_lib}/*.cpp ${SOURCE_DIR}/${_lib}/*.inl)
  foreach(_f ${_files})
    corvanex_code_hits(${SOURCE_DIR} ${_f} "(^|[^A-Za-z0-9_])s?rand(om)?[ \t]*\\(" _bad)
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "the C library's random numbers used in place of CrtRand:${_bad}")
endif()
message(STATUS "every random number comes from CrtRand")
