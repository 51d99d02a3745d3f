#pragma once
// "corvanex-vegetation map": the picture of a continent that the world map's map screen
// shows, drawn from the continent's height map and its forests' outlines. argc and argv
// hold the arguments after the word "map". Returns the process exit status.
//
//   corvanex-vegetation map /ABSOLUTE/HEIGHTMAP.nmph OUT.tga [OUTLINE.dat ...]
//
// The picture (MAP_PICTURE_SIZE square, 32-bit TGA, north up) covers the height map's whole
// extent: column 0 is its west edge (least x), row 0 its north edge (greatest z). Ground
// below the water line (y = 0) is water, a thin band above it sand, the rest ground shaded
// by height and slope, and the ground inside an outline forest.
#include <cstdint>

constexpr unsigned MAP_PICTURE_SIZE = 512;

// The colours a player tells apart on the picture (0xAARRGGBB), before shading.
constexpr std::uint32_t MAP_DEEP_WATER = 0xFF1E4C8Au;
constexpr std::uint32_t MAP_SHALLOW_WATER = 0xFF4C8EC4u;
constexpr std::uint32_t MAP_SAND = 0xFFD6C48Cu;
constexpr std::uint32_t MAP_MEADOW = 0xFF86AC56u;
constexpr std::uint32_t MAP_HIGHLAND = 0xFFAE9C6Au;
constexpr std::uint32_t MAP_FOREST = 0xFF2E6430u;

int RunMapPicture(int argc, char** argv);
