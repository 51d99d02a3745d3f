# Libraries from the system (scripts/install-deps installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(Threads REQUIRED)
# stb_image_write (BMP and TGA files) and stb_dxt; Debian's libstb ships the
# implementations compiled (libstb.so). stb_image itself reads no file of the game.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Image files from outside: JPEG through libjpeg-turbo, PNG through libpng.
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
# Videos: FFmpeg demuxes, decodes and converts them (and the content tool encodes the demo
# clips); OpenAL Soft plays their sound.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# The font tool renders TrueType fonts through FreeType (tools/ only).
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# Lua 5.1 compiled as C++: errors raised in Lua unwind C++ frames as exceptions.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
if(CORVANEX_TESTS)
  find_package(GTest REQUIRED)
endif()
if(CORVANEX_BENCH)
  find_package(benchmark REQUIRED)
endif()
