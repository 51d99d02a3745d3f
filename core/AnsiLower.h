#pragma once
// Lower-casing of single-byte text in code page 1251, the encoding of the game's texts:
// A-Z to a-z, 0xA8 to 0xB8, 0xC0-0xDF to 0xE0-0xFF; every other byte stays.
// File names do not use it: the file layers fold A-Z only (NSFileSystem::LowerNameByte),
// since names on disk are UTF-8, whose bytes this table would rewrite.
#include <string>

unsigned char AnsiLower(unsigned char c);
// Lower-cases the string in place and returns it.
std::string& AnsiLowerInPlace(std::string& text);
