# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # A base directory at the source tree makes paths relative in the cache key,
  # so a fresh clone in another folder still hits the cache.
  # The sloppiness lets the cache keep sources compiled with a precompiled header (below).
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

add_library(corvanex_options INTERFACE)
target_compile_options(corvanex_options INTERFACE -Wall -Wextra)
target_include_directories(corvanex_options INTERFACE ${CMAKE_SOURCE_DIR})

if(CORVANEX_SANITIZE)
  # float-cast-overflow is not part of "undefined" in GCC: a script number of
  # NaN or 1e300 converted to int must stop the tests, not pass silently.
  set(_san -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
           -fno-sanitize-recover=undefined,float-cast-overflow)
  target_compile_options(corvanex_options INTERFACE ${_san})
  target_link_options(corvanex_options INTERFACE ${_san})
endif()

# Much of a library source's compilation is the parse of the standard headers it includes:
# each library parses the commonest of them once, into a precompiled header that its sources
# load (about an eighth less compiler time over the libraries).
option(CORVANEX_PCH "Precompile the commonest standard headers once per target" ON)
set(CORVANEX_STD_HEADERS <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <list> <map> <memory> <string> <unordered_map> <utility> <vector>)
#   corvanex_precompile(target [header...]): those headers and the standard ones.
function(corvanex_precompile target)
  if(CORVANEX_PCH)
    target_precompile_headers(${target} PRIVATE ${CORVANEX_STD_HEADERS} ${ARGN})
  endif()
endfunction()

# A library compiles its sources in batches of eight, each batch one translation unit: the
# headers a batch's sources share are parsed and instantiated once, which takes about two
# fifths off the libraries' compile time. A source whose own names would meet another's in a
# batch compiles alone (cmake/UnitySolo.txt, kept true by the test unity_names).
option(CORVANEX_UNITY_LIBRARIES "Compile each library's sources in batches" ON)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/UnitySolo.txt CORVANEX_UNITY_SOLO REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/UnitySolo.txt)
list(TRANSFORM CORVANEX_UNITY_SOLO PREPEND ${CMAKE_SOURCE_DIR}/)

# Defines a static library for one subsystem folder from the sources it holds.
function(corvanex_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER _src EXCLUDE REGEX "/Main\\.cpp$")
  add_library(${name} STATIC ${_src})
  target_link_libraries(${name} PUBLIC corvanex_options)
  corvanex_precompile(${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${CORVANEX_UNITY_LIBRARIES} UNITY_BUILD_BATCH_SIZE 8)
  foreach(_file ${_src})
    if(_file IN_LIST CORVANEX_UNITY_SOLO)
      set_source_files_properties(${_file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
