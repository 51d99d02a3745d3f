# Libraries from the system (scripts/install-deps installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(Threads REQUIRED)
# stb_image and friends; Debian's libstb ships the implementations compiled (libstb.so).
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Lua 5.1 compiled as C++: errors raised in Lua unwind C++ frames as exceptions.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
if(CORVANEX_TESTS)
  find_package(GTest REQUIRED)
endif()
if(CORVANEX_BENCH)
  find_package(benchmark REQUIRED)
endif()
