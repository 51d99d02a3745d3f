#pragma once
// The two picture files the font tool writes, both 32-bit with alpha and uncompressed:
// a DDS texture (A8R8G8B8, one level) for glyphs and a TGA picture for colour swatches.
// Pixels are 0xAARRGGBB, top row first. Both return the file's bytes.
#include <cstdint>
#include <string>
#include <vector>

std::string MakeDdsA8R8G8B8(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels);
std::string MakeTga32(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels);
