# Fails when a source file outside platform/ includes an SDL, OpenGL, OpenAL, FFmpeg or
# image-library header: only the platform layer (and the offline tools under tools/, which
# are not part of the game) may see those libraries.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckPlatformIncludes.cmake
file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.c)
set(_pattern "#[ \t]*include[ \t]*[<\"](SDL[^>\"]*|GL/[^>\"]*|GLES[^>\"]*|EGL/[^>\"]*|KHR/[^>\"]*|AL/[^>\"]*|libav[a-z]*/[^>\"]*|libsw[a-z]*/[^>\"]*|jpeglib\\.h|turbojpeg\\.h|png\\.h|stb/[^>\"]*)[>\"]")
set(_bad "")
foreach(_f ${_files})
  if(_f MATCHES "^(platform|tools|build|\\.git)/")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${_f} _hits REGEX "${_pattern}")
  foreach(_h ${_hits})
    list(APPEND _bad "${_f}: ${_h}")
  endforeach()
endforeach()
if(_bad)
  list(JOIN _bad "\n  " _text)
  message(FATAL_ERROR "platform headers included outside platform/:\n  ${_text}")
endif()
message(STATUS "only platform/ includes platform libraries")
