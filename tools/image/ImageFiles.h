#pragma once
// Two picture files of the content tools, both 32-bit with alpha and uncompressed: a DDS
// texture (A8R8G8B8, one level; CMipChain writes textures with their mip levels) and a TGA
// picture. Pixels are 0xAARRGGBB, top row first. Both return the file's bytes.
#include <cstdint>
#include <string>
#include <vector>

std::string MakeDdsA8R8G8B8(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels);
std::string MakeTga32(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels);
