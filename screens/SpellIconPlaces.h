#pragma once
// The places file of the code-built spell book, "SpellIconPos.dat": plain text, exactly 104
// decimal numbers separated by white space (26 per page: the spell picture's three places,
// then the ten icon places, each an x y pair relative to the book's corner). Parsing does
// not depend on the locale. Anything else - fewer or more numbers, a word, a number glued
// to other characters, hexadecimal, a value that is not finite or lies outside +-16384 -
// raises CGameException naming the file.
#include <array>
#include <cstddef>
#include <string>

constexpr std::size_t SPELL_ICON_PLACES = 104;
constexpr float SPELL_ICON_PLACE_LIMIT = 16384.0f;

std::array<float, SPELL_ICON_PLACES> ParseSpellIconPlaces(const char* text, std::size_t size, const std::string& fileName);
