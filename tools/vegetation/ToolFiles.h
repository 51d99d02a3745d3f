#pragma once
// The files the vegetation tool reads: whole regular files (a link, a pipe, a device or a
// folder is refused) and the height map's name as the game's height map takes it.
#include <cstddef>
#include <string>

// Reads the regular file at path whole into text; false with the reason in error when it
// cannot be opened or read, or holds more than maxBytes.
bool ReadRegularText(const char* path, std::size_t maxBytes, std::string& text, std::string& error);

// The height map file's path without its extension ".nmph", as CMapHeight::Load takes it.
std::string HeightMapBase(std::string path);
