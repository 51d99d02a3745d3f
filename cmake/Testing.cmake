# Environment of every test: no display, no sound card, no GPU. The software rasteriser
# compiles every shader to machine code, which costs a test process more than half of its
# start-up; a shader cache of the build's own (fresh with the build folder, never the user's)
# lets the hundreds of test processes compile each shader once.
set(CORVANEX_TEST_ENV
  SDL_VIDEODRIVER=offscreen
  SDL_AUDIODRIVER=dummy
  ALSOFT_DRIVERS=null
  MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/mesa-shader-cache
  LP_NUM_THREADS=2)

if(CORVANEX_SANITIZE)
  # Mesa's drivers are dlclose'd by EGL before LeakSanitizer looks, which turns their
  # allocations into leaks of an unknown module; preloading keeps them mapped.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE _asan OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(_preload ${_asan})
  foreach(_lib /usr/lib/x86_64-linux-gnu/libEGL_mesa.so.0 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so)
    if(EXISTS ${_lib})
      string(APPEND _preload " ${_lib}")
    endif()
  endforeach()
  list(APPEND CORVANEX_TEST_ENV
    "LD_PRELOAD=${_preload}"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

option(CORVANEX_UNITY_TESTS "Compile each test executable's sources in batches" ON)

# Adds a GoogleTest executable built from the test sources of one folder:
#   corvanex_test_suite(name dir LIBS lib... [LOCK resource])
# LOCK keeps the suite's tests from running at the same time as others holding the lock.
function(corvanex_test_suite name dir)
  cmake_parse_arguments(ARG "" "LOCK" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main corvanex_options)
  target_compile_definitions(${name} PRIVATE
    CORVANEX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    CORVANEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The test sources compile in batches that share one parse of GoogleTest and the engine's
  # headers: most of a test build's time is spent in those headers, once per source. A batch
  # of 16 sources costs a fifth to a third less than two batches of 8.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${CORVANEX_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 16)
  # A fixture in an unnamed namespace is only "local to the main file" when it is in one.
  # The test sources themselves are not optimised: optimising GoogleTest's expanded macros under
  # the sanitizers costs several times the rest of their compilation, and the time a test runs
  # is spent in the libraries, which keep their optimisation.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage $<$<CONFIG:Debug>:-O0>)
  # One CTest test per suite (DiscoverSuites.cmake), listed after each build of the executable.
  # The environment rides on the command line: a list in the ENVIRONMENT property would be
  # cut at its first element.
  set(_props TIMEOUT 900)
  if(ARG_LOCK)
    list(APPEND _props RESOURCE_LOCK ${ARG_LOCK})
  endif()
  set(_suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  # A change of the script lists the suites again (through a new link of the executable).
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/DiscoverSuites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${name}> -DPREFIX=${name} -DOUTPUT=${_suites}
            -DCOMMAND_VAR=${name}_COMMAND -DPROPERTIES_VAR=${name}_PROPERTIES "-DENV=${CORVANEX_TEST_ENV}"
            -P ${CMAKE_SOURCE_DIR}/cmake/DiscoverSuites.cmake
    BYPRODUCTS ${_suites}
    VERBATIM)
  set(_command "")
  foreach(_word ${CMAKE_COMMAND} -E env ${CORVANEX_TEST_ENV} $<TARGET_FILE:${name}>)
    string(APPEND _command " [==[${_word}]==]")
  endforeach()
  list(JOIN _props " " _props)
  file(GENERATE OUTPUT ${_include} CONTENT
"set(${name}_COMMAND${_command})
set(${name}_PROPERTIES ${_props})
if(EXISTS [==[${_suites}]==])
  include([==[${_suites}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()
